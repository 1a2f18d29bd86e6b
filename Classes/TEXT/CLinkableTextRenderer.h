#pragma once

#include "TEXT/CTextRenderer.h"

#include <functional>
#include <memory>
#include <vector>

namespace navarel {

class ISurfaceFactory;

// A text area whose text can hold clickable links. Characters made inside
// a link get a white highlight layer that pulses while the pointer rests on
// the link; the first click on any link runs its action and disables every
// link of the area until EnableLinks.
class CLinkableTextRenderer : public CTextRenderer {
public:
    using CAction = std::function<void()>;

    class CLinkableOneChar : public COneChar {
    public:
        CLinkableOneChar(std::int32_t index, const CProperty& property) : COneChar(index, property) { }
        ~CLinkableOneChar() override;

        bool IsClicked() const { return m_clicked; }
        bool IsHovered() const { return m_hovered; }
        const std::shared_ptr<ILayer>& GetHighlight() const { return m_highlight; }
        int GetHighlightTween() const { return m_highlightTween; }

        void SetHighlight(std::shared_ptr<ILayer> highlight) { m_highlight = std::move(highlight); }
        void ClearClicked() { m_clicked = false; }
        virtual void EnableLink();
        virtual void DisableLink();
        virtual void StartHighlight();
        virtual void EndHighlight();
        virtual void OnClick() { m_clicked = true; }
        virtual void OnRollOver() { m_hovered = true; }
        virtual void OnRollOut() { m_hovered = false; }

    protected:
        void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
        void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

    private:
        bool m_clicked = false;
        bool m_hovered = false;
        std::shared_ptr<ILayer> m_highlight;
        int m_highlightTween = 0;
    };

    // One link: its characters (owned by the renderer) and its action.
    class COneLink {
    public:
        COneLink(CLinkableTextRenderer* renderer, CAction action)
            : m_renderer(renderer), m_action(std::move(action)) { }
        virtual ~COneLink() = default;

        const std::vector<CLinkableOneChar*>& GetChars() const { return m_chars; }
        bool IsHot() const { return m_hot; }

        void AddChar(CLinkableOneChar* c);
        // Runs the action on a click and starts or ends the highlight as
        // the pointer comes and goes.
        virtual void Poll();

    private:
        std::vector<CLinkableOneChar*> m_chars;
        CLinkableTextRenderer* m_renderer = nullptr;
        CAction m_action;
        bool m_hot = false;
    };

    CLinkableTextRenderer(std::shared_ptr<CFontRenderer> fonts, ILayerFactory* layers, ISurfaceFactory* surfaces);

    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;

    const std::vector<std::shared_ptr<COneLink>>& GetLinks() const { return m_links; }
    bool IsInLink() const { return m_inLink; }
    bool GetLinkEnabled() const { return m_linkEnabled; }

    void SetLinkEnabled(bool enabled) { m_linkEnabled = enabled; }
    [[nodiscard]] bool AddBlock(std::unique_ptr<COneBlock> block) override;
    using CTextRenderer::Clear;
    void Clear(const std::vector<CTweenInfo>& tweens) override;
    std::unique_ptr<COneChar> CreateChar(std::uint16_t code, bool ruby) override;
    void Layout() override;
    // Text printed from now on belongs to a new link with the action.
    void BeginLink(CAction action);
    void EndLink() { m_inLink = false; }
    void EnableLinks();
    void DisableLinks();

protected:
    void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;

private:
    ISurfaceFactory* m_surfaces = nullptr;
    bool m_linkEnabled = true;
    std::vector<std::shared_ptr<COneLink>> m_links;
    bool m_inLink = false;
};

}  // namespace navarel
