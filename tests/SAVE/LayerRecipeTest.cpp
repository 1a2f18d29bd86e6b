/*
 * Tests the layer recipes CSaveData keeps in memory, one list of script blocks per id.
 * ReplaceRecipe starts an id's list afresh. RecordBlock with Merge joins parameters into the block
 * of the same tag, and with Append adds a new block. EraseBlocks drops blocks by tag and removes a
 * recipe it empties, and EraseRecipe removes the whole list.
 */
#include "SAVE/CSaveData.h"
#include "VARIABLE/CNavarelVariables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel::test {
namespace {

// Every block gets the same 1, so two blocks compare equal exactly when their names and parameters
// do.
CScriptBlock Tag(std::string name, CScriptBlock::CParams params)
{
    return CScriptBlock(CScriptBlock::Type::Tag, 1, std::move(name), std::move(params));
}

class LayerRecipes : public ::testing::Test {
protected:
    // A missing id gives a static empty list, so tests can compare against it without checking for
    // end().
    const std::vector<CScriptBlock>& Recipe(const std::string& id) const
    {
        static const std::vector<CScriptBlock> none;
        const auto found = m_saveData.GetLayerRecipes().find(id);
        return found == m_saveData.GetLayerRecipes().end() ? none : found->second;
    }

    CReadMarks m_readMarks;
    CNavarelVariables m_variables;
    // The folder is empty because these tests read and write no file.
    CSaveData m_saveData {{}, m_readMarks, m_variables};
};

TEST_F(LayerRecipes, MergeJoinsBlocksOfTheSameTagAndAppendsOthers)
{
    m_saveData.ReplaceRecipe("a", Tag("lyc", {{"id", "a"}, {"file", "x"}}));
    m_saveData.RecordBlock("a", Tag("lyprop", {{"id", "a"}, {"left", "1"}, {"alpha", "10"}}), CSaveData::Record::Merge);
    // Merging keeps the order of the first lyprop. left goes from 1 to 5, alpha 10 stays, and the
    // new top 7 is added last, giving id, left, alpha, top.
    m_saveData.RecordBlock("a", Tag("lyprop", {{"id", "a"}, {"left", "5"}, {"top", "7"}}), CSaveData::Record::Merge);
    m_saveData.RecordBlock("a", Tag("lyedit", {{"id", "a"}, {"mode", "negative"}}), CSaveData::Record::Append);
    m_saveData.RecordBlock("a", Tag("lyedit", {{"id", "a"}, {"mode", "other"}}), CSaveData::Record::Append);

    const std::vector<CScriptBlock> expected {
        Tag("lyc", {{"id", "a"}, {"file", "x"}}),
        Tag("lyprop", {{"id", "a"}, {"left", "5"}, {"alpha", "10"}, {"top", "7"}}),
        Tag("lyedit", {{"id", "a"}, {"mode", "negative"}}),
        Tag("lyedit", {{"id", "a"}, {"mode", "other"}}),
    };
    EXPECT_EQ(Recipe("a"), expected) << "appending leaves the earlier blocks of the tag as they ran";

    // Replacing drops the merged and appended blocks and leaves only the new lyc.
    m_saveData.ReplaceRecipe("a", Tag("lyc", {{"id", "a"}, {"file", "y"}}));
    EXPECT_EQ(Recipe("a"), (std::vector<CScriptBlock> {Tag("lyc", {{"id", "a"}, {"file", "y"}})}));
}

TEST_F(LayerRecipes, MergingIntoAMissingRecipeStartsOne)
{
    // Merging into an id with no recipe creates one with this block alone.
    m_saveData.RecordBlock("!", Tag("lyprop", {{"id", "!"}, {"alpha", "3"}}), CSaveData::Record::Merge);
    EXPECT_EQ(Recipe("!"), (std::vector<CScriptBlock> {Tag("lyprop", {{"id", "!"}, {"alpha", "3"}})}));
}

TEST_F(LayerRecipes, ErasingBlocksOrRecipes)
{
    m_saveData.ReplaceRecipe("a", Tag("lyc", {{"id", "a"}}));
    m_saveData.RecordBlock("a", Tag("lytween", {{"id", "a"}}), CSaveData::Record::Append);
    m_saveData.RecordBlock("a", Tag("lytween", {{"id", "a"}, {"to", "3"}}), CSaveData::Record::Append);
    m_saveData.ReplaceRecipe("b", Tag("lytween", {{"id", "b"}}));

    // Both lytween blocks go and the lyc stays.
    m_saveData.EraseBlocks("a", "lytween");
    EXPECT_EQ(Recipe("a"), (std::vector<CScriptBlock> {Tag("lyc", {{"id", "a"}})}));
    m_saveData.EraseBlocks("b", "lytween");
    EXPECT_FALSE(m_saveData.GetLayerRecipes().contains("b")) << "an emptied recipe goes";
    // Erasing blocks or a recipe for an id that has none does nothing.
    m_saveData.EraseBlocks("none", "lytween");
    m_saveData.EraseRecipe("a");
    m_saveData.EraseRecipe("none");
    EXPECT_TRUE(m_saveData.GetLayerRecipes().empty());
}

}  // namespace
}  // namespace navarel::test
