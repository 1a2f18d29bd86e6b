#pragma once

#include "FILE/CSerializer.h"
#include "SCRIPT/CScriptParams.h"
#include "TEXT/CTextProperty.h"

#include <span>
#include <string>
#include <string_view>

namespace navarel {

// A text property that can be written as text, set from tag parameters and
// saved.
class CFontProperty : public ISerializable, public CTextProperty {
public:
    CFontProperty() = default;
    explicit CFontProperty(const CTextProperty& property) : CTextProperty(property) { }

    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;

    // "font,left,0,top,0,..." with every field, for scripts that inspect it.
    std::string ToString() const;
    // Sets the fields the parameters name; unknown names and unusable
    // values are ignored. A style only adds bits.
    void Parse(const CScriptParams& params);
    // The names Parse reads.
    static std::span<const std::string_view> GetParameterNames();
};

}  // namespace navarel
