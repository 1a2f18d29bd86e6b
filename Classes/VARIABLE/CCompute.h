#pragma once

#include "FILE/Charset.h"
#include "VARIABLE/CVariables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navarel {

// A variable store that evaluates the scenario's integer and string
// expressions over its variables. An expression is scanned into a list of
// operands and operators in one pass and reduced by precedence; nothing is
// cached between evaluations.
//
// Operators, from the tightest binding: "*" "/" "%", then "+" "-", then
// "<" ">" "<=" ">=", then "==" "!=", then "&&", then "||"; each level
// associates to the left. There is no assignment and no unary operator
// except a sign directly before a number.
class CCompute : public CVariables {
public:
    // Parentheses deeper than this make the evaluation fail instead of
    // exhausting the stack.
    static constexpr int MaximumNesting = 256;

    explicit CCompute(Charset charset = Charset::ShiftJis);

    Charset GetCharset() const { return m_charset; }
    // The quote characters in ascending byte order.
    const std::string& GetQuoteCharacters() const { return m_quoteCharacters; }
    bool IsQuoteCharacter(char c) const { return m_classes[static_cast<std::uint8_t>(c)] == ByteClass::Quote; }

    void SetCharset(Charset charset) { m_charset = charset; }
    // Makes the byte open and close string literals. Blanks, digits,
    // parentheses and operator characters cannot be quote characters.
    // True (and nothing changes) for any other byte.
    bool AddQuoteCharacter(char c);
    void ClearQuoteCharacters();

    // Evaluates the expression starting at text[cursor] and moves the cursor
    // behind what it read: to the end of the text, or just behind a ")" that
    // closes the expression (the rest of the text is then left unread).
    // Null on any syntax or arithmetic error. The result stays valid until
    // ReleaseTemporaries; it may be a variable of the store.
    const CVariant* Evaluate(std::string_view text, std::size_t& cursor);
    // The string form of the expression's value, or the empty string when it
    // fails; releases the temporaries.
    std::string EvaluateToString(std::string_view text);
    // The variable as a lookup sees it; when absent, it is first defined as
    // the integer 0 through SetInt, so the store's own rules for new
    // variables apply.
    const CVariant* GetOrCreate(std::string_view name);
    void ReleaseTemporaries();
    // Why the last evaluation failed, in English for a game maker's tools
    // (the first error found); null after an evaluation that succeeded.
    const char* GetFailure() const { return m_failure; }

private:
    // The bit value of each operator is its code.
    enum class Operator : std::uint32_t {
        None = 0,
        Multiply = 0x4,
        Divide = 0x8,
        Remainder = 0x10,
        Add = 0x20,
        Subtract = 0x40,
        Less = 0x200,
        Greater = 0x400,
        LessEqual = 0x800,
        GreaterEqual = 0x1000,
        Equal = 0x2000,
        NotEqual = 0x4000,
        And = 0x40000,
        Or = 0x80000,
    };

    enum class ByteClass : std::uint8_t {
        Other,
        Blank,
        Digit,
        Quote,
        OpenParenthesis,
        CloseParenthesis,
        OperatorStart
    };

    struct CToken {
        const CVariant* operand = nullptr;
        Operator op = Operator::None;  // None for an operand
    };
    static constexpr std::uint32_t Bits(Operator op) { return static_cast<std::uint32_t>(op); }

    enum class ScanEnd { Continue, CloseParenthesis, Failure };

    bool Scan(std::string_view text, std::size_t& cursor, std::size_t base, std::uint32_t& operators);
    bool ScanNumber(std::string_view text, std::size_t& cursor, std::size_t base);
    bool ScanString(std::string_view text, std::size_t& cursor, std::size_t base);
    ScanEnd ScanIdentifier(std::string_view text, std::size_t& cursor, std::size_t base);
    const CVariant* Reduce(std::size_t base, std::uint32_t operators);
    const CVariant* Apply(Operator op, const CVariant& left, const CVariant& right);

    // The operator at text[position] and its length in bytes; None and 0
    // when there is none.
    std::pair<Operator, std::size_t> MatchOperator(std::string_view text, std::size_t position) const;
    bool OperandAllowed(std::size_t base) const
    {
        return m_tokens.size() == base || m_tokens.back().op != Operator::None;
    }
    std::size_t CharacterAt(std::string_view text, std::size_t position) const;
    CVariant& NewTemporary();
    const CVariant* NewInteger(std::int32_t value);
    // Keeps the reason unless an earlier error of this evaluation gave one.
    void NoteFailure(const char* reason)
    {
        if (!m_failure)
            m_failure = reason;
    }

    // Temporaries are pooled between evaluations so that a steady stream of
    // evaluations stops allocating; the pool keeps at most this many.
    static constexpr std::size_t MaximumPooledTemporaries = 256;

    Charset m_charset = Charset::ShiftJis;
    std::string m_quoteCharacters;
    std::array<ByteClass, 256> m_classes {};
    std::vector<std::unique_ptr<CVariant>> m_temporaries;
    std::size_t m_temporariesInUse = 0;
    // The token lists of all evaluations in progress: a nested evaluation
    // works on the tail of the list and truncates it again when it ends.
    std::vector<CToken> m_tokens;
    int m_depth = 0;
    const char* m_failure = nullptr;
};

}  // namespace navarel
