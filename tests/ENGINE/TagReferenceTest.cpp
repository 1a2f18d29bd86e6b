// The tag reference for game makers, docs/tag-reference.md, is generated from
// the engine's tag table and the descriptions in docs/reference/tags.txt. The
// test fails when the committed reference is not what the engine registers
// now; to write it again, run
//   NAVAREL_UPDATE_DOCS=1 build/test/tests/tests_ENGINE --gtest_filter='TagReference*'
// and commit the result with the change that made it necessary.
#include "EngineTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

// Split from a "param NAME = DEFAULT : MEANING" line and trimmed. For example, "param size = 24 :
// Size in pixels" gives name "size", fallback "24" (the Default column) and meaning "Size in
// pixels".
struct CParameterDoc {
    std::string name;
    std::string fallback;
    std::string meaning;
};

// Opened by an "@NAME" line. text gathers the tag's later lines that are neither comments nor
// param lines, with their newlines kept, so FirstSentence can find the first blank line.
struct CTagDoc {
    std::string name;
    std::vector<CParameterDoc> parameters;
    std::string text;
};

// The tags under one "== TITLE" line, in file order. RenderReference prints the heading only when
// one of them is registered.
struct CSectionDoc {
    std::string title;
    std::vector<CTagDoc> tags;
};

// Strips spaces, tabs and carriage returns at both ends, but not newlines. "  a b\r" has begin 2
// and end 4, so substr(2, 3) gives "a b". A blank string gives "".
std::string Trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r");
    const std::size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end + 1 - begin);
}

// Reads the description file; a malformed line fails the test with its
// number.
std::vector<CSectionDoc> ReadDescriptions(const std::string& path)
{
    std::ifstream in(path);
    // EXPECT rather than ASSERT: an unreadable file is reported, getline then fails at once, and
    // an empty list is returned.
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<CSectionDoc> sections;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.starts_with("#"))
            continue;
        if (line.starts_with("==")) {
            sections.push_back({Trimmed(line.substr(2)), {}});
            continue;
        }
        if (line.starts_with("@")) {
            EXPECT_FALSE(sections.empty()) << path << ":" << number << ": a tag before the first == section";
            // The tag is still kept, under a "Tags" section, so the rest of the file goes on being
            // read and checked.
            if (sections.empty())
                sections.push_back({"Tags", {}});
            sections.back().tags.push_back({Trimmed(line.substr(1)), {}, {}});
            continue;
        }
        // Before the first tag, only blank lines may stand.
        if (sections.empty() || sections.back().tags.empty()) {
            EXPECT_EQ(Trimmed(line), "") << path << ":" << number << ": text outside a tag's description";
            continue;
        }
        CTagDoc& tag = sections.back().tags.back();
        if (line.starts_with("param ")) {
            const std::size_t equals = line.find('=');
            // The search for " : " starts at the "=", so the default ends at the first " : " after
            // it and the meaning may hold more of them.
            const std::size_t colon = line.find(" : ", equals == std::string::npos ? 0 : equals);
            EXPECT_TRUE(equals != std::string::npos && colon != std::string::npos)
                << path << ":" << number << ": expected \"param NAME = DEFAULT : MEANING\"";
            // A malformed param line is skipped, so it lands neither in the table nor in the
            // description text.
            if (equals == std::string::npos || colon == std::string::npos)
                continue;
            tag.parameters.push_back({Trimmed(line.substr(6, equals - 6)),
                Trimmed(line.substr(equals + 1, colon - equals - 1)), Trimmed(line.substr(colon + 3))});
            continue;
        }
        tag.text += line + "\n";
    }
    return sections;
}

// Takes the first paragraph, joins its lines with spaces and cuts after the first ". ". "Sets the
// title.\nUses UTF-8.\n" gives "Sets the title."; a paragraph with no ". " is returned whole.
std::string FirstSentence(const std::string& text)
{
    const std::string flat = Trimmed(text.substr(0, text.find("\n\n")));
    std::string joined;
    for (const char c : flat)
        joined += c == '\n' ? ' ' : c;
    const std::size_t stop = joined.find(". ");
    return stop == std::string::npos ? joined : joined.substr(0, stop + 1);
}

// Sections and tags follow the description file. Registered tags with no description (in
// registration order) and described tags the engine does not register are listed after them.
std::string RenderReference(const std::vector<CSectionDoc>& sections, const std::vector<std::string>& registered)
{
    const std::set<std::string> available(registered.begin(), registered.end());
    std::set<std::string> described;
    std::ostringstream out;
    out << "# Tag reference\n\n"
           "Every tag a scenario can use in this build, with its parameters and their defaults. This file is\n"
           "generated from the engine's tag table and `docs/reference/tags.txt`; edit that file, not this one.\n\n";
    std::vector<const CTagDoc*> planned;
    for (const CSectionDoc& section : sections) {
        std::vector<const CTagDoc*> shown;
        for (const CTagDoc& tag : section.tags) {
            described.insert(tag.name);
            (available.contains(tag.name) ? shown : planned).push_back(&tag);
        }
        if (shown.empty())
            continue;
        out << "## " << section.title << "\n\n";
        for (const CTagDoc* tag : shown) {
            out << "### `" << tag->name << "`\n\n" << Trimmed(tag->text) << "\n\n";
            if (tag->parameters.empty()) {
                out << "No parameters.\n\n";
                continue;
            }
            out << "| Parameter | Default | Meaning |\n|---|---|---|\n";
            for (const CParameterDoc& parameter : tag->parameters)
                out << "| `" << parameter.name << "` | " << parameter.fallback << " | " << parameter.meaning << " |\n";
            out << "\n";
        }
    }
    std::vector<std::string> undescribed;
    for (const std::string& name : registered) {
        if (!described.contains(name))
            undescribed.push_back(name);
    }
    if (!undescribed.empty()) {
        out << "## Registered without a description yet\n\n";
        for (const std::string& name : undescribed)
            out << "- `" << name << "`\n";
        out << "\n";
    }
    if (!planned.empty()) {
        out << "## Not available yet\n\n"
               "These tags are described for the engine but not registered in this build; a scenario that uses one\n"
               "gets the unknown-tag error in the log (level 1) and goes on with the next block.\n\n";
        for (const CTagDoc* tag : planned)
            out << "- `" << tag->name << "`: " << FirstSentence(tag->text) << "\n";
    }
    std::string text = out.str();
    // Every block ends in a blank line. Popping until one newline is left turns a trailing
    // "...|\n\n" into "...|\n".
    while (text.ends_with("\n\n"))
        text.pop_back();
    return text;
}

using TagReference = EngineTest;

TEST_F(TagReference, TheCommittedReferenceListsEveryRegisteredTag)
{
    // Only the started engine's tag table matters here, not the script.
    Write("main.iet", "[exit]\n");
    Start();
    const std::vector<std::string> registered = m_engine->GetTagTable().GetNames();
    ASSERT_FALSE(registered.empty());
    const std::string docs = NAVAREL_DOCS;
    const std::string generated = RenderReference(ReadDescriptions(docs + "/reference/tags.txt"), registered);

    const std::string path = docs + "/tag-reference.md";
    // Only the exact value "1" writes the file. The test then returns without comparing, so an
    // update run always passes.
    if (const char* update = std::getenv("NAVAREL_UPDATE_DOCS"); update && std::string(update) == "1") {
        // Both the write and the read below are binary, so newlines are not translated and the
        // comparison is byte for byte.
        std::ofstream(path, std::ios::binary) << generated;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // EXPECT_TRUE on == prints only this message, not both whole documents as EXPECT_EQ would.
    EXPECT_TRUE(committed == generated)
        << "docs/tag-reference.md is out of date with the engine's tags or docs/reference/tags.txt; write it again\n"
           "with NAVAREL_UPDATE_DOCS=1 build/test/tests/tests_ENGINE --gtest_filter='TagReference*' and commit it";
}

// The parameters each tag declares in the tag table (which the scenario
// checker's --strict mode judges by) are those its description lists, a
// numbered family "keyN" being declared as "key#".
TEST_F(TagReference, EveryTagDeclaresTheParametersItsDescriptionLists)
{
    Write("main.iet", "[exit]\n");
    Start();
    // A tag listed twice gets the union of its names; a tag without param lines gets an empty set.
    std::map<std::string, std::set<std::string>> described;
    for (const CSectionDoc& section : ReadDescriptions(std::string(NAVAREL_DOCS) + "/reference/tags.txt")) {
        for (const CTagDoc& tag : section.tags) {
            std::set<std::string>& names = described[tag.name];
            for (const CParameterDoc& parameter : tag.parameters)
                names.insert(parameter.name);
        }
    }
    const CTagTable& table = m_engine->GetTagTable();
    for (const std::string& name : table.GetNames()) {
        const CTagParameters* parameters = table.FindParameters(name);
        ASSERT_NE(parameters, nullptr) << name;
        // A tag that accepts any parameter has no list to compare.
        if (parameters->AcceptsAny())
            continue;
        std::set<std::string> declared;
        // Taken by value, so the renaming leaves the table alone. "data#" becomes "dataN", the
        // description's spelling.
        for (std::string parameter : parameters->GetNames()) {
            if (parameter.ends_with('#'))
                parameter.back() = 'N';
            declared.insert(std::move(parameter));
        }
        // described[name] adds an empty set for a tag with no description, so such a tag passes
        // only if it declares no parameters.
        EXPECT_EQ(declared, described[name]) << "the parameters of [" << name << "]";
    }
}

}  // namespace
}  // namespace navarel::test
