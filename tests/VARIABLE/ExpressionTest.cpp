/*
 * Tests the expression evaluator in CNavarelVariables and CCompute: precedence, signs, literals,
 * overflow, string handling, multi-byte text, identifier rules and nesting limits. The fixture
 * makes the apostrophe a quote character and seeds a few variables. Its Evaluate turns the
 * returned pointer into an Outcome, a kind plus text, before releasing temporaries. Each result
 * therefore has to be copied out before its storage is released. Failure is a null pointer, and an
 * Outcome compares equal to Error in that case.
 */
#include "VARIABLE/CNavarelVariables.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace navarel {
namespace {

// What an expression is expected to give: an integer, a string, or a failed
// evaluation.
struct Outcome {
    // Kind defaults to Error, so a default-built Outcome is already the failure value that Error
    // names.
    enum class Kind { Integer, String, Error };
    Kind kind = Kind::Error;
    std::string text;

    // Compares kind and text; Error has empty text, which a failed evaluation also leaves
    // untouched.
    bool operator==(const Outcome&) const = default;
    // Lets gtest print an Outcome readably when an expectation fails.
    friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
    {
        switch (outcome.kind) {
        case Kind::Integer: return out << "integer " << outcome.text;
        case Kind::String: return out << "string '" << outcome.text << "'";
        case Kind::Error: return out << "error";
        }
        return out;
    }
};

Outcome Integer(std::int32_t value)
{
    return {Outcome::Kind::Integer, std::to_string(value)};
}

Outcome String(std::string text)
{
    return {Outcome::Kind::String, std::move(text)};
}

// A failed evaluation yields this value, since Evaluate leaves the Outcome default-built.
const Outcome Error {};

struct ExpressionCase {
    std::string expression;
    Outcome expected;
};

class ExpressionEvaluator : public ::testing::Test {
protected:
    ExpressionEvaluator()
    {
        // Without a quote character the apostrophe is an identifier byte, as the last test of this
        // file shows.
        m_variables.AddQuoteCharacter('\'');
        // f.i is 3 so that f.a(f.i) builds the name f.a3; f.a12 serves the cases that build the
        // index 12 in two ways.
        m_variables.SetInt("f.i", 3);
        m_variables.SetString("f.a3", "third");
        m_variables.SetString("f.a12", "twelfth");
        m_variables.SetInt("f.count", 5);
        m_variables.SetString("f.name", "alice");
        // f.numeric is stored as a string, to show that a numeric string still adds as a number.
        m_variables.SetString("f.numeric", "41");
    }

    Outcome Evaluate(const std::string& expression)
    {
        // Evaluate starts reading at the cursor and moves it past what it consumed.
        std::size_t cursor = 0;
        const CVariant* result = m_variables.Evaluate(expression, cursor);
        Outcome outcome;
        if (result)
            outcome = {result->IsString() ? Outcome::Kind::String : Outcome::Kind::Integer, result->GetString()};
        // The result pointer must not be used after this call, which is why its kind and text are
        // copied first.
        m_variables.ReleaseTemporaries();
        return outcome;
    }

    void ExpectAll(const std::vector<ExpressionCase>& cases)
    {
        for (const auto& [expression, expected] : cases)
            EXPECT_EQ(Evaluate(expression), expected) << "«" << expression << "»";
    }

    CNavarelVariables m_variables;
};

TEST_F(ExpressionEvaluator, ArithmeticFollowsPrecedenceAndAssociatesLeft)
{
    // Division truncates toward zero, and a remainder takes the dividend's sign: -7 / 2 is -3, -7
    // % 3 is -1 and 7 % -3 is 1. Operators of equal precedence group left, so 2 * 3 % 4 is 6 % 4,
    // giving 2.
    ExpectAll({
        {"1 + 2 * 3", Integer(7)},
        {"(1 + 2) * 3", Integer(9)},
        {"10 - 3 - 2", Integer(5)},
        {"100 / 10 / 5", Integer(2)},
        {"2 * 3 % 4", Integer(2)},
        {"7 / 2", Integer(3)},
        {"-7 / 2", Integer(-3)},
        {"-7 % 3", Integer(-1)},
        {"7 % -3", Integer(1)},
        {"1+2*3-4/2", Integer(5)},
        {"((2))", Integer(2)},
        {"f.count*f.i", Integer(15)},
        {"f.numeric + 1", Integer(42)},
    });
}

TEST_F(ExpressionEvaluator, ComparisonsAndLogicYieldOneOrZero)
{
    // Relational operators bind above equality: 1 < 2 == 1 is (1 < 2) == 1, giving 1. && binds
    // above ||: 1 || 0 && 0 is 1 || (0 && 0), giving 1.
    ExpectAll({
        {"1 < 2", Integer(1)},
        {"2 < 1", Integer(0)},
        {"2 > 1", Integer(1)},
        {"2 <= 2", Integer(1)},
        {"3 >= 4", Integer(0)},
        {"5 == 5", Integer(1)},
        {"1 != 2", Integer(1)},
        {"1 < 2 == 1", Integer(1)},
        {"1 + 1 == 2", Integer(1)},
        {"3 && 4", Integer(1)},
        {"0 && 1", Integer(0)},
        {"0 || 0", Integer(0)},
        {"0 || -1", Integer(1)},
        {"1 == 1 && 0 || 1", Integer(1)},
        {"1 || 0 && 0", Integer(1)},
        {"f.count + 1 > 3 && f.name == 'alice'", Integer(1)},
        {"f.name=='alice'", Integer(1)},
    });
}

TEST_F(ExpressionEvaluator, SignsApplyOnlyDirectlyBeforeNumbers)
{
    // A sign belongs to a number literal, even across a blank ("- 5"), but not to a name, a
    // parenthesis or a quoted string. "1 -2" is the subtraction 1 - 2.
    ExpectAll({
        {"-5 + 2", Integer(-3)},
        {"3 * -2", Integer(-6)},
        {"+5", Integer(5)},
        {"1 - -2", Integer(3)},
        {"1 + +2", Integer(3)},
        {"1 -2", Integer(-1)},
        {"- 5", Integer(-5)},
        {"- x", Error},
        {"-(5)", Error},
        {"-'5'", Error},
        {"--5", Error},
        {"* 5", Error},
        {"1 * * 2", Error},
        {"1 * / 2", Error},
    });
}

TEST_F(ExpressionEvaluator, NumberLiteralsAreDecimalOrHexadecimalAndSaturate)
{
    // Literals saturate at INT_MAX or INT_MIN, unlike the CVariant string reading, which gives -1
    // for "0xFFFFFFFF".
    ExpectAll({
        {"0x1F + 1", Integer(32)},
        {"0X1f", Integer(31)},
        {"09", Integer(9)},
        {"0x", Integer(0)},
        {"0xg", Error},  // the literal "0x" followed by the identifier g
        {"12abc", Error},
        {"2147483647", Integer(INT_MAX)},
        {"2147483648", Integer(INT_MAX)},
        {"99999999999999999999", Integer(INT_MAX)},
        {"0xFFFFFFFF", Integer(INT_MAX)},
        {"-2147483648", Integer(INT_MIN)},
        {"-99999999999999999999", Integer(INT_MIN)},
        {"-0x80000000", Integer(INT_MIN)},
    });
}

TEST_F(ExpressionEvaluator, IntegerOverflowWraps)
{
    // Arithmetic wraps modulo 2^32: 2147483647 * 2 is 2^32 - 2, read as -2, and 65536 * 65536 is
    // 2^32, read as 0.
    ExpectAll({
        {"2147483647 + 1", Integer(INT_MIN)},
        {"-2147483648 - 1", Integer(INT_MAX)},
        {"2147483647 * 2", Integer(-2)},
        {"65536 * 65536", Integer(0)},
        {"-2147483648 * -1", Integer(INT_MIN)},
        {"'2147483647' + 1", Integer(INT_MIN)},
    });
}

TEST_F(ExpressionEvaluator, MostNegativeIntegerByMinusOneWraps)
{
    // INT_MIN / -1 wraps to INT_MIN, and INT_MIN % -1 gives 0, instead of faulting.
    ExpectAll({
        {"-2147483648 / -1", Integer(INT_MIN)},
        {"-2147483648 % -1", Integer(0)},
        {"-7 / -1", Integer(7)},
        {"5 % -1", Integer(0)},
        {"-2147483648 / 1", Integer(INT_MIN)},
        {"-2147483648 % 2147483647", Integer(-1)},
    });
}

TEST_F(ExpressionEvaluator, DivisionByZeroFails)
{
    // Strings and undefined variables read as 0, so dividing by them fails too; a failure inside
    // parentheses fails the whole expression.
    ExpectAll({
        {"1 / 0", Error},
        {"1 % 0", Error},
        {"1 / 'abc'", Error},
        {"1 / f.undefined", Error},
        {"(1 / 0) + 1", Error},
    });
}

TEST_F(ExpressionEvaluator, PlusConcatenatesUnlessBothSidesAreNumeric)
{
    // Operands count as numbers only by IsNumeric: '-' is numeric and reads as 0, so '-' + 1 is 1,
    // while ' 5' is not, so ' 5' + 1 concatenates. Other operators read strings as integers, so
    // 'abc' - 1 is 0 - 1.
    ExpectAll({
        {"'abc' + 1", String("abc1")},
        {"'1' + 2", Integer(3)},
        {"'' + 5", String("5")},
        {"'a' + 'b' + 1 + 2", String("ab12")},
        {"1 + 2 + 'a'", String("3a")},
        {"'0x10' + 1", Integer(17)},
        {"'-3' + 1", Integer(-2)},
        {"'-' + 1", Integer(1)},
        {"' 5' + 1", String(" 51")},
        {"'abc' - 1", Integer(-1)},
        {"f.name + f.count", String("alice5")},
        {"'a' * 3", Integer(0)},
    });
}

TEST_F(ExpressionEvaluator, EqualityComparesStringsWhenEitherSideIsAString)
{
    // == and != compare text whenever a side is a string: '05' == 5 compares "05" with "5". The
    // ordering operators compare integers, so '10' > '9' is 10 > 9.
    ExpectAll({
        {"'05' == 5", Integer(0)},
        {"'5' == 5", Integer(1)},
        {"5 == '5'", Integer(1)},
        {"'0x10' == 16", Integer(0)},
        {"'abc' != 'abd'", Integer(1)},
        {"'abc' < 'abd'", Integer(0)},  // both read as the integer 0
        {"'abc' <= 'abd'", Integer(1)},
        {"'10' > '9'", Integer(1)},
        {"f.i == 3", Integer(1)},
        {"(1 + 2) == '3'", Integer(1)},
    });
}

TEST_F(ExpressionEvaluator, StringLiteralsTakeEscapesLiterally)
{
    // A backslash takes the next byte literally whatever it is, so '\a' is "a", and a backslash
    // before the last quote leaves the string unclosed. Two operands in a row fail.
    ExpectAll({
        {"'it\\'s'", String("it's")},
        {"'a\\\\b'", String("a\\b")},
        {"'\\a'", String("a")},
        {"'a)b' + 'c'", String("a)bc")},
        {"'1 + 2'", String("1 + 2")},
        {"''", String("")},
        {"'abc", Error},
        {"'abc\\'", Error},
        {"'abc\\", Error},
        {"1 + 'abc", Error},
        {"'a' 'b'", Error},
        {"1 'b'", Error},
    });
}

TEST_F(ExpressionEvaluator, ShiftJisTextStepsOverDoubleByteCharactersWhole)
{
    // 0x95 0x5C is a Shift_JIS character whose trail byte is a backslash; it
    // must neither escape the closing quote nor be dropped. 0x83 0x7C ends in
    // a vertical bar that must not pair with the next one into "||".
    m_variables.SetString("f.\x95\x5C", "7");
    // In "f.\x83\x7C|1" the lone bar after the double-byte character is not an operator, so the
    // whole text is one undefined name that reads 0.
    ExpectAll({
        {"f.\x95\x5C * 2", Integer(14)},
        {"f.\x83\x7C|1", Integer(0)},
        {"'\x95\x5C'", String("\x95\x5C")},
        {"'\x95\x5C' + 'x'", String("\x95\x5Cx")},
        {"'\\\x95\x5C'", String("\x95\x5C")},
        {"'\x82\xA0\x95\x5C' == '\x82\xA0\x95\x5C'", Integer(1)},
        {"'\x95", Error},
        {"'\x95\x5C", Error},
    });
    // The whole text, bar and digit included, was stored as one name with the value 0.
    EXPECT_NE(m_variables.Find("f.\x83\x7C|1"), nullptr);
}

TEST_F(ExpressionEvaluator, Utf8LiteralsStepOverMultiByteCharactersWhole)
{
    // In UTF-8 mode a lead byte steps over its continuation bytes. In the second case the
    // backslash escapes only the quote between the two multi-byte characters.
    m_variables.SetCharset(Charset::Utf8);
    ExpectAll({
        {"'\xE3\x81\x82' + 'x'", String("\xE3\x81\x82x")},
        {"'\xE8\xA1\xA8\\'\xE8\xA1\xA8'", String("\xE8\xA1\xA8'\xE8\xA1\xA8")},
        {"'\xE3\x81", Error},
    });
    // The same bytes read as Shift_JIS pair 0x82 with the closing quote.
    m_variables.SetCharset(Charset::ShiftJis);
    EXPECT_EQ(Evaluate("'\xE3\x81\x82'"), Error);
}

TEST_F(ExpressionEvaluator, IdentifiersEndOnlyAtBlanksOperatorsAndParentheses)
{
    // A single =, !, & or | is an identifier byte, while +, - and the doubled forms end a name.
    // a&b reads 0, so a&b + 1 is 1. In a==b both names read 0, and "0" equals "0".
    ExpectAll({
        {"a=b", Integer(0)},
        {"!x", Integer(0)},
        {"a&b + 1", Integer(1)},
        {"a==b", Integer(1)},
        {"f.i+1", Integer(4)},
        {"f.i-1", Integer(2)},
        {"f.i|f.i", Integer(0)},
        {"f.x'", Error},
        {"f.x 'a'", Error},
        {"1 x", Error},
        {"x 1", Error},
        {"f.i f.i", Error},
    });
    // Evaluating these names created them in the store.
    EXPECT_NE(m_variables.Find("a=b"), nullptr);
    EXPECT_NE(m_variables.Find("!x"), nullptr);
    EXPECT_NE(m_variables.Find("f.i|f.i"), nullptr);
}

TEST_F(ExpressionEvaluator, ParenthesisedPartsBuildIdentifierNames)
{
    // Each parenthesised part after a name is evaluated and its text appended to the name. f.a(6 *
    // 2) reads f.a12, and f.a('1')(1 + 1) reads f.a1 then f.a12. An empty or failing part fails
    // the whole expression.
    ExpectAll({
        {"f.a(f.i)", String("third")},
        {"f.a(1)(2)", String("twelfth")},
        {"f.a(6 * 2)", String("twelfth")},
        {"f.a(f.i) + '!'", String("third!")},
        {"f.a('1')(1 + 1) == 'twelfth'", Integer(1)},
        {"f.a(1 2)", Error},
        {"f.a()", Error},
        {"f.a(1 / 0)", Error},
    });
}

TEST_F(ExpressionEvaluator, MalformedExpressionsFail)
{
    ExpectAll({
        {"", Error},
        {"   \t\r\n", Error},
        {"1 2", Error},
        {"1 +", Error},
        {"+", Error},
        {"1 + * 2", Error},
        {"()", Error},
        {"1 + ()", Error},
        {"(1) (2)", Error},
        {"(1 2) + 3", Error},
        {"1 (2)", Error},
    });
}

TEST_F(ExpressionEvaluator, ClosingParenthesisEndsTheOutermostExpression)
{
    // An unmatched ")" ends the outermost expression and the rest is never read, while a missing
    // ")" at the end is accepted. ")" alone is an empty expression.
    ExpectAll({
        {"1) + 2", Integer(1)},
        {"(1) + 2) * 10", Integer(3)},
        {"f.i) garbage '", Integer(3)},
        {")", Error},
        {"(1 + 2", Integer(3)},
    });
    const std::string text = "4 * 2) rest";
    std::size_t cursor = 0;
    const CVariant* result = m_variables.Evaluate(text, cursor);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetInt(), 8);
    // The cursor is left just past the closing parenthesis.
    EXPECT_EQ(text.substr(cursor), " rest");
}

TEST_F(ExpressionEvaluator, UndefinedVariableIsCreatedAsZeroInTheGlobalStore)
{
    // Undefined names are created in the global store even while a scope is pushed. The f. prefix
    // raises neither change flag.
    m_variables.PushScope().SetString("f.local", "1");
    EXPECT_EQ(Evaluate("f.undefined + 1"), Integer(1));
    m_variables.PopScope();
    const CVariant* created = m_variables.Find("f.undefined");
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->IsString());
    EXPECT_EQ(created->GetInt(), 0);
    EXPECT_FALSE(m_variables.TakeGlobalChanged());
    EXPECT_FALSE(m_variables.TakeSystemChanged());

    // Creating a g. name raises the global flag, and each Take call clears the flag it returns.
    EXPECT_EQ(Evaluate("g.new == 0"), Integer(1));
    EXPECT_TRUE(m_variables.TakeGlobalChanged());
    EXPECT_FALSE(m_variables.TakeSystemChanged());
    // g.new already exists, so only creating s.new raises a flag, the system one.
    EXPECT_EQ(Evaluate("g.new + s.new"), Integer(0));
    EXPECT_FALSE(m_variables.TakeGlobalChanged());
    EXPECT_TRUE(m_variables.TakeSystemChanged());
}

TEST_F(ExpressionEvaluator, ResultsStayValidUntilTemporariesAreReleased)
{
    // Two results stay valid side by side until ReleaseTemporaries frees both.
    std::size_t first = 0;
    std::size_t second = 0;
    const CVariant* sum = m_variables.Evaluate("'x' + 1", first);
    const CVariant* product = m_variables.Evaluate("6 * 7", second);
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(sum->GetString(), "x1");
    EXPECT_EQ(product->GetInt(), 42);
    m_variables.ReleaseTemporaries();

    EXPECT_EQ(m_variables.EvaluateToString("f.count * 2"), "10");
    // EvaluateToString reports a failure as an empty string.
    EXPECT_EQ(m_variables.EvaluateToString("1 / 0"), "");
    EXPECT_EQ(m_variables.EvaluateToString("f.name"), "alice");
}

TEST_F(ExpressionEvaluator, NestingBeyondTheLimitFailsWithoutExhaustingTheStack)
{
    // Builds depth opening parentheses, a 1 and depth closing ones. One below MaximumNesting
    // evaluates, and MaximumNesting itself fails.
    const auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    EXPECT_EQ(Evaluate(nested(CCompute::MaximumNesting - 1)), Integer(1));
    EXPECT_EQ(Evaluate(nested(CCompute::MaximumNesting)), Error);
    // Huge inputs must fail on the limit rather than recursing once per parenthesis; the "a(" form
    // nests through name building.
    EXPECT_EQ(Evaluate(std::string(1'000'000, '(')), Error);
    std::string names;
    for (int i = 0; i < 100'000; ++i)
        names += "a(";
    EXPECT_EQ(Evaluate(names), Error);
}

TEST_F(ExpressionEvaluator, QuoteCharactersAreLimitedToIdentifierBytes)
{
    // A CCompute used alone, holding no quote characters until some are added.
    CCompute compute;
    // AddQuoteCharacter returns true when it refuses a byte and false when it adds one, as the
    // list read back below shows. Parentheses, digits and operators are refused.
    EXPECT_TRUE(compute.AddQuoteCharacter('('));
    EXPECT_TRUE(compute.AddQuoteCharacter('5'));
    EXPECT_TRUE(compute.AddQuoteCharacter('+'));
    EXPECT_FALSE(compute.AddQuoteCharacter('"'));
    EXPECT_FALSE(compute.AddQuoteCharacter('\''));
    EXPECT_EQ(compute.GetQuoteCharacters(), "\"'");
    // Both quote characters open string literals.
    EXPECT_EQ(compute.EvaluateToString("\"a\" + 'b'"), "ab");
    compute.ClearQuoteCharacters();
    // The apostrophe is now an identifier byte.
    EXPECT_EQ(compute.EvaluateToString("'a'"), "0");
}

}  // namespace
}  // namespace navarel
