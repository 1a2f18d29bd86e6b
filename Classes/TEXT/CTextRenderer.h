#pragma once

#include "DISPLAY/CDisplayObject.h"
#include "TEXT/CTextProperty.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace navarel {

class CFontRenderer;
class ILayer;
class ILayerFactory;

// A text area: text fed piece by piece is cut into blocks (one character,
// one run of Latin letters, or a base text with its ruby), fitted into
// lines with the Japanese line-breaking rules (characters that may not
// begin or end a line, hanging punctuation, carrying a character down),
// indented after opening brackets, aligned, and shown as one glyph layer
// per character. Lines, blocks and characters are display objects nested
// below the renderer; nothing here draws pixels itself.
class CTextRenderer : public CDisplayObject {
public:
    using CProperty = CTextProperty;
    using CTweenInfo = CTextTweenInfo;
    using CStringSet = std::unordered_set<std::string>;
    using CPairMap = std::unordered_map<std::string, std::string>;
    using CTweenIds = std::set<int>;

    // Answers of Print and AddText besides the character counter.
    static constexpr std::int32_t kUnitTooWide = -1;
    static constexpr std::int32_t kAreaFull = -2;
    // Latin runs are cut into units of at most this many bytes.
    static constexpr std::size_t kMaxUnitLength = 1023;
    // SetProperty keeps the area's positions and sizes within this many
    // pixels of 0, and spaces and kerning within kMaxSpace.
    static constexpr std::int32_t kMaxAreaLength = 65536;
    static constexpr std::int32_t kMaxSpace = 1024;

    class COneLine : public CDisplayObject {
    public:
        class COneBlock : public CDisplayObject {
        public:
            enum Flag : std::int32_t {
                FLAG_HEAD_PROHIBITED = 1,
                FLAG_FOOT_PROHIBITED = 2,
                FLAG_OPENING_BRACKET = 4,
                FLAG_CLOSING_BRACKET = 8,
            };

            // One character and its glyph layer; its anchor is the centre
            // of the glyph.
            class COneChar : public CDisplayObject {
            public:
                COneChar(std::int32_t index, const CProperty& property);

                std::int32_t GetIndex() const { return m_index; }
                std::int32_t GetX() const { return m_x; }
                std::int32_t GetY() const { return m_y; }
                const std::shared_ptr<ILayer>& GetGlyphLayer() const { return m_glyph; }
                virtual std::int32_t GetAdvance() const { return m_advance; }

                void SetPosition(std::int32_t x, std::int32_t y)
                {
                    m_x = x;
                    m_y = y;
                }
                void SetGlyphLayer(std::shared_ptr<ILayer> glyph, std::int32_t advance);
                // Puts the copied values back through the property setters.
                virtual void ApplyTransform();

            protected:
                void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

            private:
                std::int32_t m_index = 0;
                std::int32_t m_x = 0;
                std::int32_t m_y = 0;
                std::shared_ptr<ILayer> m_glyph;
                std::int32_t m_advance = 0;
                std::int32_t m_alpha = 255;
                std::int32_t m_xScale = kFullScale;
                std::int32_t m_yScale = kFullScale;
                std::int32_t m_rotate = 0;
            };
            using CChars = std::vector<std::unique_ptr<COneChar>>;

            explicit COneBlock(const CProperty& property);

            std::int32_t GetBlockWidth() const { return m_width; }
            std::int32_t GetBlockHeight() const { return m_height; }
            std::int32_t GetX() const { return m_x; }
            std::int32_t GetY() const { return m_y; }
            std::int32_t GetFlags() const { return m_flags; }
            const CChars& GetBaseChars() const { return m_base; }
            const CChars& GetRubyChars() const { return m_ruby; }
            const std::shared_ptr<IDisplayObject>& GetGlyph() const { return m_glyph; }
            // Index of the first base character, 0 without any.
            virtual std::int32_t GetFirstIndex() const;
            // Index of the last ruby character, or of the last base
            // character without ruby; 0 without base characters.
            virtual std::int32_t GetLastIndex() const;

            void SetBlockWidth(std::int32_t width) { m_width = width; }
            void SetBlockHeight(std::int32_t height) { m_height = height; }
            void SetPosition(std::int32_t x, std::int32_t y)
            {
                m_x = x;
                m_y = y;
            }
            void AddFlags(std::int32_t flags) { m_flags |= flags; }
            CChars& Base() { return m_base; }
            CChars& Ruby() { return m_ruby; }
            virtual void ApplyTransform();
            virtual void PlayTweens(
                const CTweenInfo& tween, std::deque<std::int32_t>& seq, std::deque<float>& rubySeq, CTweenIds& ids);
            // After the block (below false) or below its start.
            virtual void SetGlyph(std::shared_ptr<IDisplayObject> glyph, bool below);

        protected:
            void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
            void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

        private:
            std::int32_t m_width = 0;
            std::int32_t m_height = 0;
            std::int32_t m_x = 0;
            std::int32_t m_y = 0;
            std::int32_t m_flags = 0;
            CChars m_base;
            CChars m_ruby;
            std::int32_t m_entireAlpha = 255;
            std::int32_t m_entireXScale = kFullScale;
            std::int32_t m_entireYScale = kFullScale;
            std::int32_t m_entireRotate = 0;
            std::int32_t m_style = 0;
            std::shared_ptr<IDisplayObject> m_glyph;
        };
        using CBlocks = std::vector<std::unique_ptr<COneBlock>>;

        std::int32_t GetLineWidth() const { return m_width; }
        std::int32_t GetLineHeight() const { return m_height; }
        const CBlocks& GetBlocks() const { return m_blocks; }
        const std::shared_ptr<IDisplayObject>& GetGlyph() const { return m_glyph; }

        virtual void PlaceBlocks(const CProperty& property);
        virtual void PlayTweens(std::int32_t start, const CTweenInfo& tween, std::deque<std::int32_t>& seq,
            std::deque<float>& rubySeq, CTweenIds& ids);
        virtual void AddBlock(std::unique_ptr<COneBlock> block);
        virtual std::unique_ptr<COneBlock> PopBlock();
        virtual void Align(const CProperty& property);
        virtual void SetGlyph(std::shared_ptr<IDisplayObject> glyph);

    protected:
        void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
        void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

    private:
        std::int32_t m_width = 0;
        std::int32_t m_height = 0;
        CBlocks m_blocks;
        std::shared_ptr<IDisplayObject> m_glyph;
    };
    using COneBlock = COneLine::COneBlock;
    using COneChar = COneBlock::COneChar;

    CTextRenderer(std::shared_ptr<CFontRenderer> fonts, ILayerFactory* layers);
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;
    ~CTextRenderer() override;

    // A new empty renderer with the same font renderer and factories.
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;

    const CProperty& GetProperty() const { return m_property; }
    const std::shared_ptr<CFontRenderer>& GetFontRenderer() const { return m_fonts; }
    const CStringSet& GetHeadProhibited() const { return m_head; }
    const CStringSet& GetFootProhibited() const { return m_foot; }
    const std::vector<std::unique_ptr<COneLine>>& GetLines() const { return m_lines; }
    const std::vector<std::unique_ptr<COneLine>>& GetLeavingLines() const { return m_leavingLines; }
    const CTweenIds& GetTweenIds() const { return m_tweenIds; }
    const CTweenIds& GetLeavingTweenIds() const { return m_leavingTweenIds; }
    std::int32_t GetCharCount() const { return m_charCounter; }
    bool IsLaidOut() const { return m_laidOut; }
    virtual std::int32_t GetCharset() const { return m_charset; }
    virtual std::int32_t GetCurrentLine() const { return m_currentLine; }
    virtual std::int32_t GetBlockCount() const;
    // The largest width of the lines up to the current one.
    virtual std::int32_t GetTextWidth() const;
    virtual std::int32_t GetTextHeight() const;
    // True when none of the appearance tweens still runs.
    virtual bool IsTweenDone() const;
    virtual bool IsLeavingDone() const;

    // Applies to text laid out afterwards; lengths beyond the bounds above
    // are cut to them.
    void SetProperty(const CProperty& property);
    // Empty sets take the defaults of the charset.
    virtual void SetProhibit(const CStringSet& head, const CStringSet& foot);
    virtual void ResetProhibit();
    virtual void SetIndentPairs(const CPairMap& pairs, bool nested);
    // Also resets the prohibition sets to the charset's defaults.
    virtual void SetCharset(std::int32_t charset);
    // Places a block; true when the area is full (the block is then gone).
    [[nodiscard]] virtual bool AddBlock(std::unique_ptr<COneBlock> block);
    // Feeds text; kUnitTooWide or kAreaFull (rest then points at the unit
    // that did not fit), else the character counter.
    virtual std::int32_t Print(const char* text, const char** rest);
    std::int32_t Print(const char* text) { return Print(text, nullptr); }
    // Places one unit with its ruby ("" for none).
    virtual std::int32_t AddText(const char* unit, const char* ruby);
    virtual void NewLine();
    // Ends the page; its lines leave through the tweens.
    virtual void Clear(const std::vector<CTweenInfo>& tweens);
    void Clear() { Clear({}); }
    // Starts appearance tweens on the characters not yet animated (all of
    // the page unless continuing).
    virtual void PlayTweens(const std::vector<CTweenInfo>& tweens, bool continuing);
    virtual void FinishTweens();
    virtual void RestoreLayout();
    // The click-wait glyph after the text; empty only detaches it.
    virtual void SetGlyph(std::shared_ptr<IDisplayObject> glyph);
    virtual std::unique_ptr<COneLine> CreateLine();
    virtual std::unique_ptr<COneBlock> CreateBlock(const char* text, const char* ruby);
    virtual std::unique_ptr<COneChar> CreateChar(std::uint16_t code, bool ruby);
    virtual void Layout();
    // The display order of the characters from the block whose first index
    // is start on: base characters numbered in reading order, ruby spread
    // over the steps of their base, and per block the number of base
    // characters before it on the page.
    virtual void MakeSequences(
        std::int32_t start, std::deque<std::int32_t>& chars, std::deque<float>& ruby, std::deque<std::int32_t>& blocks);

protected:
    void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

    // Characters count as made on this page.
    std::int32_t NextCharIndex() { return m_charCounter++; }
    ILayerFactory* GetLayerFactory() const { return m_layers; }
    // The glyph layer and advance of a code in the current style.
    void MakeGlyph(COneChar& c, std::uint16_t code, bool ruby);

private:
    COneLine& CurrentLine() { return *m_lines[static_cast<std::size_t>(m_currentLine)]; }
    void StartNewLine();
    void AddIndentSpacer(COneLine& line);
    void PlayTweensOn(std::int32_t start, const std::vector<CTweenInfo>& tweens, CTweenIds& ids);
    std::string_view CharacterAt(const char* text) const;

    std::shared_ptr<CFontRenderer> m_fonts;
    ILayerFactory* m_layers = nullptr;
    CProperty m_property;
    CStringSet m_head;
    CStringSet m_foot;
    CPairMap m_indentPairs;
    bool m_nestedIndent = false;
    std::int32_t m_charset = 0;
    bool m_laidOut = false;
    bool m_afterLineBreak = false;
    bool m_carried = false;
    std::deque<std::string> m_pendingClosers;
    std::deque<std::int32_t> m_indentStack;
    std::int32_t m_currentLine = 0;
    std::int32_t m_finishedHeight = 0;
    std::int32_t m_charCounter = 0;
    std::int32_t m_tweenStart = 0;
    std::vector<std::unique_ptr<COneLine>> m_lines;
    std::vector<std::unique_ptr<COneLine>> m_leavingLines;
    CTweenIds m_tweenIds;
    CTweenIds m_leavingTweenIds;
};

// Starts one text tween of a display object's property; 0 when the
// parameter names no property or no tween registry is wired.
int StartTextTween(IDisplayObject& target, const CTextTweenInfo& tween, int delay);

}  // namespace navarel
