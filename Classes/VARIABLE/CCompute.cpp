/*
 * Evaluates scenario expressions over integer and string variants by scanning text into a flat
 * token list and reducing it by operator precedence. Evaluate handles one parenthesis level: Scan
 * appends that level's operands and operators to the shared m_tokens after a base index and calls
 * Evaluate again at each '(', then Reduce folds the range with Apply. Values made along the way
 * come from a pool through NewTemporary, so returned pointers hold only until ReleaseTemporaries,
 * which EvaluateToString calls after copying the result. m_classes, filled in the constructor and
 * by the quote methods, decides how each byte starts a token.
 */
#include "VARIABLE/CCompute.h"

#include "FILE/DecimalText.h"

#include <algorithm>
#include <limits>

namespace navarel {

namespace {

// Wrapping arithmetic: the scenario language has 32-bit two's complement
// integers, so overflow wraps instead of being undefined.
std::int32_t Wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

}  // namespace

CCompute::CCompute(Charset charset) : m_charset(charset)
{
    for (const char c : std::string_view(" \t\r\n"))
        m_classes[static_cast<std::uint8_t>(c)] = ByteClass::Blank;
    for (char c = '0'; c <= '9'; ++c)
        m_classes[static_cast<std::uint8_t>(c)] = ByteClass::Digit;
    for (const char c : std::string_view("*/%+-<>=!&|"))
        m_classes[static_cast<std::uint8_t>(c)] = ByteClass::OperatorStart;
    m_classes['('] = ByteClass::OpenParenthesis;
    m_classes[')'] = ByteClass::CloseParenthesis;
}

// Returns true only when the byte already has another class (blank, digit, operator start or
// parenthesis) and is refused; a byte that is already a quote, or one newly added, returns false.
// m_quoteCharacters stays sorted by unsigned byte value, so adding " (0x22) to a list holding '
// (0x27) puts it first.
bool CCompute::AddQuoteCharacter(char c)
{
    ByteClass& byteClass = m_classes[static_cast<std::uint8_t>(c)];
    if (byteClass == ByteClass::Quote)
        return false;
    if (byteClass != ByteClass::Other)
        return true;
    byteClass = ByteClass::Quote;
    const auto position = std::find_if(m_quoteCharacters.begin(), m_quoteCharacters.end(),
        [c](char other) { return static_cast<std::uint8_t>(other) > static_cast<std::uint8_t>(c); });
    m_quoteCharacters.insert(position, c);
    return false;
}

void CCompute::ClearQuoteCharacters()
{
    // Only bytes recorded as quotes go back to Other, so classes set in the constructor are
    // untouched.
    for (const char c : m_quoteCharacters)
        m_classes[static_cast<std::uint8_t>(c)] = ByteClass::Other;
    m_quoteCharacters.clear();
}

std::string CCompute::EvaluateToString(std::string_view text)
{
    std::size_t cursor = 0;
    const CVariant* result = Evaluate(text, cursor);
    // The result is copied before the temporaries are released, since it may be one of them; a
    // failed evaluation gives an empty string.
    std::string value = result ? result->GetString() : std::string();
    ReleaseTemporaries();
    return value;
}

const CVariant* CCompute::GetOrCreate(std::string_view name)
{
    if (const CVariant* value = Find(name))
        return value;
    // An unknown name is defined as integer 0 and then looked up again, so merely reading a
    // variable creates it.
    SetInt(name, 0);
    return Find(name);
}

void CCompute::ReleaseTemporaries()
{
    // At most MaximumPooledTemporaries objects are kept for reuse and the rest are freed; every
    // kept one becomes free again, so pointers from an earlier evaluation must not be used
    // afterwards.
    if (m_temporaries.size() > MaximumPooledTemporaries)
        m_temporaries.resize(MaximumPooledTemporaries);
    m_temporariesInUse = 0;
}

const CVariant* CCompute::Evaluate(std::string_view text, std::size_t& cursor)
{
    // The failure note is cleared only at the outermost level, so a message set deep inside
    // survives as the recursion unwinds.
    if (m_depth == 0)
        m_failure = nullptr;
    if (m_depth >= MaximumNesting) {
        NoteFailure("parentheses nested too deep");
        return nullptr;
    }
    ++m_depth;
    // This level's tokens follow the caller's tokens in the shared m_tokens from base on; resizing
    // back to base afterwards, on success or failure, hands the caller its list unchanged.
    const std::size_t base = m_tokens.size();
    std::uint32_t operators = 0;
    const CVariant* result = Scan(text, cursor, base, operators) ? nullptr : Reduce(base, operators);
    m_tokens.resize(base);
    --m_depth;
    return result;
}

// Appends the tokens of one expression level to m_tokens. Returns true on a
// syntax error.
bool CCompute::Scan(std::string_view text, std::size_t& cursor, std::size_t base, std::uint32_t& operators)
{
    // A ')' ends the current level and is consumed; at the outermost level it ends scanning as
    // well, and the text after it is not read.
    while (cursor < text.size()) {
        switch (m_classes[static_cast<std::uint8_t>(text[cursor])]) {
        case ByteClass::Blank: ++cursor; break;
        case ByteClass::Digit:
            if (ScanNumber(text, cursor, base))
                return true;
            break;
        case ByteClass::Quote:
            if (ScanString(text, cursor, base))
                return true;
            break;
        case ByteClass::OpenParenthesis:
            if (!OperandAllowed(base)) {
                NoteFailure("two operands in a row (no operator before \"(\")");
                return true;
            }
            ++cursor;
            {
                // A failed part stays in the list as a null operand: the rest
                // of the text is still scanned (defining the variables it
                // names) before the whole expression fails.
                const CVariant* inner = Evaluate(text, cursor);
                m_tokens.push_back({inner});
            }
            break;
        case ByteClass::CloseParenthesis: ++cursor; return false;
        case ByteClass::OperatorStart:
            // A lone '=', '!', '&' or '|' is no operator and falls through into a name, so a=b is
            // read as the single variable name a=b.
            if (const auto [op, length] = MatchOperator(text, cursor); op != Operator::None) {
                m_tokens.push_back({nullptr, op});
                // The set of operators seen lets Reduce skip precedence levels that have none.
                operators |= Bits(op);
                cursor += length;
                break;
            }
            [[fallthrough]];
        case ByteClass::Other:
            switch (ScanIdentifier(text, cursor, base)) {
            case ScanEnd::Continue: break;
            case ScanEnd::CloseParenthesis: return false;
            case ScanEnd::Failure: return true;
            }
            break;
        }
    }
    return false;
}

bool CCompute::ScanNumber(std::string_view text, std::size_t& cursor, std::size_t base)
{
    // The magnitude saturates just past the 32-bit range; the sign is
    // applied before the value is clamped, so that -2147483648 is exact.
    constexpr std::uint64_t saturated = std::uint64_t {1} << 32;
    std::uint64_t magnitude = 0;
    const bool hexadecimal =
        text[cursor] == '0' && cursor + 1 < text.size() && (text[cursor + 1] == 'x' || text[cursor + 1] == 'X');
    if (hexadecimal) {
        cursor += 2;
        // Hex with no digits after 0x yields 0. Each step is capped at 2^32 so the 64-bit value
        // cannot overflow: 99999999999 stops at 4294967296 and then clamps to 2147483647.
        for (int digit = 0; cursor < text.size() && (digit = HexDigitValue(text[cursor])) >= 0; ++cursor)
            magnitude = std::min(magnitude * 16 + static_cast<std::uint64_t>(digit), saturated);
    } else {
        for (; cursor < text.size() && text[cursor] >= '0' && text[cursor] <= '9'; ++cursor)
            magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(text[cursor] - '0'), saturated);
    }

    bool negative = false;
    if (m_tokens.size() != base) {
        const Operator last = m_tokens.back().op;
        if (last == Operator::None) {
            NoteFailure("two operands in a row (no operator before a number)");
            return true;
        }
        // An operator that opens the list or follows another operator is a
        // sign.
        const std::size_t lastIndex = m_tokens.size() - 1;
        // In 3*-2 the '-' follows '*', so it is folded into -2; in 3-2 it follows the operand 3
        // and stays a subtraction. Only number literals get this folding: a sign before a name or
        // '(' remains an operator and later fails for lack of a left operand.
        if (lastIndex == base || m_tokens[lastIndex - 1].op != Operator::None) {
            if (last != Operator::Add && last != Operator::Subtract) {
                NoteFailure("an operator other than a sign (+ or -) before a number");
                return true;
            }
            negative = last == Operator::Subtract;
            m_tokens.pop_back();
        }
    }

    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t value = negative ? std::max(-static_cast<std::int64_t>(magnitude), lowest)
                                        : std::min(static_cast<std::int64_t>(magnitude), highest);
    m_tokens.push_back({NewInteger(static_cast<std::int32_t>(value))});
    return false;
}

bool CCompute::ScanString(std::string_view text, std::size_t& cursor, std::size_t base)
{
    // Skips the opening quote; the literal's text is appended in runs between escapes rather than
    // byte by byte.
    ++cursor;
    std::string value;
    std::size_t runStart = cursor;
    while (cursor < text.size()) {
        const char c = text[cursor];
        if (IsQuoteCharacter(c)) {
            value.append(text.substr(runStart, cursor - runStart));
            ++cursor;
            // The operand check comes only after the closing quote, so a misplaced literal is
            // consumed whole before it fails.
            if (!OperandAllowed(base)) {
                NoteFailure("two operands in a row (no operator before a string)");
                return true;
            }
            CVariant& literal = NewTemporary();
            literal.SetString(std::move(value));
            m_tokens.push_back({&literal});
            return false;
        }
        if (c == '\\') {
            // The backslash is dropped and the character after it is taken
            // as it is, a quote character included.
            value.append(text.substr(runStart, cursor - runStart));
            ++cursor;
            runStart = cursor;
            // A backslash at the very end leaves the literal unterminated.
            if (cursor == text.size())
                break;
        }
        // Steps by CharacterAt's length in m_charset rather than by one byte.
        cursor += CharacterAt(text, cursor);
    }
    // A literal without its closing quote yields no token.
    return false;
}

CCompute::ScanEnd CCompute::ScanIdentifier(std::string_view text, std::size_t& cursor, std::size_t base)
{
    // Parenthesised parts build the name from their values; a plain
    // identifier is looked up straight from the text.
    std::string built;
    // The name ends at a blank, at a real operator, or at a ')' that also closes the enclosing
    // level. A '(' inside the name evaluates a part and appends that value's GetString text, so
    // with i's text being 2, v(i)x names v2x.
    bool isBuilt = false;
    std::size_t start = cursor;
    ScanEnd end = ScanEnd::Continue;
    while (cursor < text.size()) {
        const ByteClass byteClass = m_classes[static_cast<std::uint8_t>(text[cursor])];
        if (byteClass == ByteClass::Blank)
            break;
        if (byteClass == ByteClass::Quote) {
            NoteFailure("a quote inside a variable name");
            return ScanEnd::Failure;
        }
        if (byteClass == ByteClass::CloseParenthesis) {
            end = ScanEnd::CloseParenthesis;
            break;
        }
        if (byteClass == ByteClass::OpenParenthesis) {
            built.append(text.substr(start, cursor - start));
            isBuilt = true;
            ++cursor;
            const CVariant* part = Evaluate(text, cursor);
            if (!part) {
                NoteFailure("a failed part in parentheses inside a variable name");
                return ScanEnd::Failure;
            }
            built.append(part->GetString());
            start = cursor;
            continue;
        }
        if (byteClass == ByteClass::OperatorStart && MatchOperator(text, cursor).first != Operator::None)
            break;
        cursor += CharacterAt(text, cursor);
    }
    const std::string_view tail = text.substr(start, cursor - start);
    if (end == ScanEnd::CloseParenthesis)
        ++cursor;
    // Checked after the name is read, so the whole name, its evaluated parts included, is consumed
    // first.
    if (!OperandAllowed(base)) {
        NoteFailure("two operands in a row (no operator before a variable name)");
        return ScanEnd::Failure;
    }
    const CVariant* value = isBuilt ? GetOrCreate(built.append(tail)) : GetOrCreate(tail);
    m_tokens.push_back({value});
    return end;
}

// Reduces the tokens of one level, one precedence level after another from
// left to right, and returns the value; null on an error.
const CVariant* CCompute::Reduce(std::size_t base, std::uint32_t operators)
{
    if (m_tokens.size() == base) {
        NoteFailure("an empty expression");
        return nullptr;
    }
    for (std::size_t i = base; i < m_tokens.size(); ++i) {
        if (m_tokens[i].op == Operator::None && !m_tokens[i].operand) {
            NoteFailure("a failed part in parentheses");
            return nullptr;
        }
    }
    // Bit masks of the operators of each precedence level, tightest first.
    constexpr std::uint32_t levels[] = {
        Bits(Operator::Multiply) | Bits(Operator::Divide) | Bits(Operator::Remainder),
        Bits(Operator::Add) | Bits(Operator::Subtract),
        Bits(Operator::Less) | Bits(Operator::Greater) | Bits(Operator::LessEqual) | Bits(Operator::GreaterEqual),
        Bits(Operator::Equal) | Bits(Operator::NotEqual),
        Bits(Operator::And),
        Bits(Operator::Or),
    };
    for (const std::uint32_t level : levels) {
        if (!(operators & level))
            continue;
        // Each level compacts the list in place: a matched operator combines the operand just
        // written with the next one, the result replaces the left operand, and the right one is
        // skipped, which gives left-to-right order. For 8-3-2 the first '-' leaves 5 in place of
        // 8, and the second gives 3.
        std::size_t write = base;
        for (std::size_t read = base; read < m_tokens.size(); ++read) {
            const CToken token = m_tokens[read];
            if (!(Bits(token.op) & level)) {
                m_tokens[write++] = token;
                continue;
            }
            // Both neighbours must be operands; a neighbouring operator, as in 3*-x, or an
            // operator at either end fails.
            if (write == base || m_tokens[write - 1].op != Operator::None || read + 1 == m_tokens.size() ||
                m_tokens[read + 1].op != Operator::None) {
                NoteFailure("an operator without an operand on each side");
                return nullptr;
            }
            const CVariant* result = Apply(token.op, *m_tokens[write - 1].operand, *m_tokens[read + 1].operand);
            if (!result)
                return nullptr;
            m_tokens[write - 1].operand = result;
            ++read;
        }
        m_tokens.resize(write);
    }
    const CToken& first = m_tokens[base];
    if (first.op != Operator::None) {
        NoteFailure("an operator without an operand on each side");
        return nullptr;
    }
    return first.operand;
}

const CVariant* CCompute::Apply(Operator op, const CVariant& left, const CVariant& right)
{
    // Multiply, add and subtract work on unsigned copies so that overflow wraps: 2147483647 + 1
    // gives -2147483648.
    const auto unsignedLeft = [&] { return static_cast<std::uint32_t>(left.GetInt()); };
    const auto unsignedRight = [&] { return static_cast<std::uint32_t>(right.GetInt()); };
    switch (op) {
    case Operator::None: break;
    case Operator::Multiply: return NewInteger(Wrap(unsignedLeft() * unsignedRight()));
    case Operator::Divide:
    case Operator::Remainder: {
        const std::int32_t divisor = right.GetInt();
        if (divisor == 0) {
            NoteFailure("division by zero");
            return nullptr;
        }
        const std::int32_t dividend = left.GetInt();
        // The most negative integer divided by -1 does not fit: the quotient
        // wraps to itself and the remainder is 0.
        if (divisor == -1)
            return NewInteger(op == Operator::Divide ? Wrap(0u - static_cast<std::uint32_t>(dividend)) : 0);
        // Division and remainder truncate toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        return NewInteger(op == Operator::Divide ? dividend / divisor : dividend % divisor);
    }
    case Operator::Add:
        // Only two numeric operands are added; otherwise the two GetString texts are joined into a
        // new string temporary.
        if (left.IsNumeric() && right.IsNumeric())
            return NewInteger(Wrap(unsignedLeft() + unsignedRight()));
        {
            const std::string& leftText = left.GetString();
            const std::string& rightText = right.GetString();
            std::string joined;
            joined.reserve(leftText.size() + rightText.size());
            joined.append(leftText).append(rightText);
            CVariant& result = NewTemporary();
            result.SetString(std::move(joined));
            return &result;
        }
    case Operator::Subtract: return NewInteger(Wrap(unsignedLeft() - unsignedRight()));
    // Comparisons use GetInt on both sides and give 1 or 0.
    case Operator::Less: return NewInteger(left.GetInt() < right.GetInt());
    case Operator::Greater: return NewInteger(left.GetInt() > right.GetInt());
    case Operator::LessEqual: return NewInteger(left.GetInt() <= right.GetInt());
    case Operator::GreaterEqual: return NewInteger(left.GetInt() >= right.GetInt());
    case Operator::Equal:
    case Operator::NotEqual: {
        // A string on either side makes the comparison textual; otherwise the integer values are
        // compared.
        const bool equal = left.IsString() || right.IsString() ? left.GetString() == right.GetString()
                                                               : left.GetInt() == right.GetInt();
        return NewInteger(equal == (op == Operator::Equal));
    }
    // Both sides were already evaluated during scanning, so there is no short-circuit.
    case Operator::And: return NewInteger(left.GetInt() != 0 && right.GetInt() != 0);
    case Operator::Or: return NewInteger(left.GetInt() != 0 || right.GetInt() != 0);
    }
    return nullptr;
}

std::pair<CCompute::Operator, std::size_t> CCompute::MatchOperator(std::string_view text, std::size_t position) const
{
    const char c = text[position];
    // '\0' stands for the end of the text, so a trailing '<' matches as Less.
    const char next = position + 1 < text.size() ? text[position + 1] : '\0';
    switch (c) {
    case '*': return {Operator::Multiply, 1};
    case '/': return {Operator::Divide, 1};
    case '%': return {Operator::Remainder, 1};
    case '+': return {Operator::Add, 1};
    case '-': return {Operator::Subtract, 1};
    case '<':
        return next == '=' ? std::pair {Operator::LessEqual, std::size_t {2}}
                           : std::pair {Operator::Less, std::size_t {1}};
    case '>':
        return next == '=' ? std::pair {Operator::GreaterEqual, std::size_t {2}}
                           : std::pair {Operator::Greater, std::size_t {1}};
    case '=':
        if (next == '=')
            return {Operator::Equal, 2};
        break;
    case '!':
        if (next == '=')
            return {Operator::NotEqual, 2};
        break;
    case '&':
        if (next == '&')
            return {Operator::And, 2};
        break;
    case '|':
        if (next == '|')
            return {Operator::Or, 2};
        break;
    }
    return {Operator::None, 0};
}

std::size_t CCompute::CharacterAt(std::string_view text, std::size_t position) const
{
    return CharacterLength(m_charset, text.data() + position, text.size() - position);
}

CVariant& CCompute::NewTemporary()
{
    // The vector holds unique_ptrs, so growing it moves only the pointers, and every CVariant
    // handed out keeps its address while the vector grows.
    if (m_temporariesInUse == m_temporaries.size())
        m_temporaries.push_back(std::make_unique<CVariant>());
    return *m_temporaries[m_temporariesInUse++];
}

const CVariant* CCompute::NewInteger(std::int32_t value)
{
    CVariant& variant = NewTemporary();
    variant.SetInt(value);
    return &variant;
}

}  // namespace navarel
