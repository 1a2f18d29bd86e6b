#include "FILE/CharsetText.h"
#include "WIDGET/CTextEditor.h"

#include <gtest/gtest.h>

#include <string>

namespace navarel {
namespace {

using Selecting = CTextEditor::Selecting;

// Text written here in UTF-8, kept by the editor in the charset.
std::string In(Charset charset, const char* utf8)
{
    return ConvertFromUtf8(charset, utf8);
}

TEST(TextEditor, BackspaceAndDeleteRemoveWholeCharacters)
{
    for (const Charset charset : {Charset::ShiftJis, Charset::Utf8}) {
        SCOPED_TRACE(static_cast<int>(charset));
        CTextEditor editor(charset);
        // "ソ" is 0x83 0x5C in Shift_JIS: its trail byte is a backslash.
        editor.SetText(In(charset, "aソ表b"));
        editor.DeleteBackward();
        EXPECT_EQ(editor.GetText(), In(charset, "aソ表"));
        editor.DeleteBackward();
        EXPECT_EQ(editor.GetText(), In(charset, "aソ"));
        editor.MoveHome(Selecting::No);
        editor.MoveRight(Selecting::No);
        editor.DeleteForward();
        EXPECT_EQ(editor.GetText(), "a");
        editor.DeleteForward();
        editor.DeleteBackward();
        editor.DeleteBackward();
        EXPECT_EQ(editor.GetText(), "");
    }
}

TEST(TextEditor, CaretStepsOverDoubleByteCharactersAndShiftSelects)
{
    CTextEditor editor(Charset::ShiftJis);
    editor.SetText(In(Charset::ShiftJis, "名前ab"));
    EXPECT_EQ(editor.GetCaret(), 6u);
    editor.MoveLeft(Selecting::No);
    editor.MoveLeft(Selecting::No);
    EXPECT_EQ(editor.GetCaret(), 4u);
    editor.MoveLeft(Selecting::Extend);
    EXPECT_EQ(editor.GetCaret(), 2u);
    EXPECT_EQ(editor.GetSelectedText(), In(Charset::ShiftJis, "前"));
    // Typing replaces the selection.
    editor.Insert(In(Charset::ShiftJis, "字"));
    EXPECT_EQ(editor.GetText(), In(Charset::ShiftJis, "名字ab"));
    // Without Shift an arrow collapses a selection to its edge.
    editor.SelectAll();
    editor.MoveLeft(Selecting::No);
    EXPECT_EQ(editor.GetCaret(), 0u);
    EXPECT_FALSE(editor.HasSelection());
    editor.MoveEnd(Selecting::Extend);
    editor.DeleteBackward();
    EXPECT_EQ(editor.GetText(), "");
}

TEST(TextEditor, TextStopsAtTheLimitBeforeACharacterThatDoesNotFit)
{
    CTextEditor editor(Charset::ShiftJis);
    editor.SetText(std::string(CTextEditor::MaximumLength - 1, 'x'));
    // A double-byte character does not fit into the last byte.
    editor.Insert(In(Charset::ShiftJis, "あ"));
    EXPECT_EQ(editor.GetText().size(), CTextEditor::MaximumLength - 1);
    editor.Insert("yz");
    EXPECT_EQ(editor.GetText().size(), CTextEditor::MaximumLength);
    EXPECT_EQ(editor.GetText().back(), 'y');
}

TEST(TextEditor, LastCharacterStartWalksFromTheStart)
{
    // "ソ" then a backslash: the trail byte 0x5C of "ソ" is no character.
    const std::string text = In(Charset::ShiftJis, "ソ") + "\\";
    EXPECT_EQ(LastCharacterStart(Charset::ShiftJis, text), 2u);
    EXPECT_EQ(LastCharacterStart(Charset::ShiftJis, In(Charset::ShiftJis, "aソ")), 1u);
    EXPECT_EQ(LastCharacterStart(Charset::ShiftJis, ""), 0u);
    // A lead byte cut off at the end is a character of its own.
    EXPECT_EQ(LastCharacterStart(Charset::ShiftJis, "a\x83"), 1u);
}

}  // namespace
}  // namespace navarel
