// Reads arbitrary bytes as a keyed archive holding nested records and
// containers, the shape save files and pack indexes have.
#include "FILE/CSerializer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Each field has its own key, 1 to 7, used the same way in Serialize and Deserialize. children
// holds Record itself, so the input decides how deeply records nest.
struct Record : navarel::ISerializable {
    std::int32_t number = 0;
    std::string text;
    std::map<std::string, std::vector<std::string>> table;
    std::set<std::uint32_t> marks;
    std::deque<std::pair<std::string, std::int32_t>> pairs;
    std::list<std::shared_ptr<Record>> children;
    std::any dynamic;

    void Serialize(navarel::CSerializer& archive) const override
    {
        archive.Write(1, number);
        archive.Write(2, text);
        archive.Write(3, table);
        archive.Write(4, marks);
        archive.Write(5, pairs);
        archive.Write(6, children);
        archive.Write(7, dynamic);
    }
    void Deserialize(navarel::CSerializer& archive) override
    {
        archive.Read(1, number);
        archive.Read(2, text);
        archive.Read(3, table);
        archive.Read(4, marks);
        archive.Read(5, pairs);
        archive.Read(6, children);
        archive.Read(7, dynamic);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Attach takes a 32-bit length, so longer inputs are skipped rather than cut short.
    if (size > 0xFFFFFFFFu)
        return 0;
    navarel::CSerializer archive;
    // The result of Attach is ignored, so the reads below also run on an archive that Attach
    // refused.
    archive.Attach(data, static_cast<std::uint32_t>(size));
    Record record;
    // One archive is read three ways: a record under key 1, a vector of records under key 2 and a
    // name map under key 0.
    archive.Read(1, record);
    std::vector<Record> records;
    archive.Read(2, records);
    std::map<std::string, std::shared_ptr<Record>> named;
    archive.Read(0, named);

    // Whatever was read must write back without trouble.
    navarel::CSerializer writer;
    // Whatever the reads left in record and records is written back. GetBytes runs to finish the
    // output, and its result is dropped.
    writer.Write(1, record);
    writer.Write(2, records);
    writer.GetBytes();
    return 0;
}
