#pragma once

#include "SCRIPT/CScriptParams.h"
#include "VARIABLE/IVarTagQueries.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CNavarelVariables;

// What the engine hands the "var" tag once, when it builds it.
struct CVarTagSettings {
    // The folder of the save data; the current folder when empty.
    std::string m_saveFolder;
    // Seeds the random generator; the engine passes the calendar time in
    // seconds at start-up.
    std::uint32_t m_randomSeed = 0;
};

// The "var" tag: assigns a variable from its data parameter, or runs the
// system function its system parameter names and stores the result in the
// variables. Results that are lists become arrays: name.size holds the
// count and name.0, name.1, ... the elements; records use name.key.
class CVarTag {
public:
    // Receives a problem with the tag: the level (1 error) and the message in
    // the game's charset. The engine puts the script file and line in front.
    using LogSink = std::function<void(int level, std::string_view message)>;

    // The random generator draws from 0 to this value inclusive.
    static constexpr std::int32_t RandomMaximum = 65535;

    CVarTag(CNavarelVariables& variables, IVarTagQueries& queries, CVarTagSettings settings);

    // Runs one tag with its evaluated parameters. Variables are written
    // through the global store; the charset of the store decides how text is
    // stepped and in which charset messages arrive.
    void Execute(const CScriptParams& params, const LogSink& log);
    // A draw from 0 to RandomMaximum.
    std::int32_t DrawRandom();

private:
    // The parameters of the tag being run, read the way every tag reads them.
    class CCall {
    public:
        CCall(const CScriptParams& params, const LogSink& log) : m_params(params), m_log(log) { }

        bool Has(std::string_view key) const { return m_params.contains(key); }
        // The value, or the empty text when absent.
        const std::string& Text(std::string_view key) const;
        // The value, or fallback when absent.
        std::string TextOr(std::string_view key, std::string_view fallback) const;
        // A decimal integer (leading blanks and a sign allowed, 0 without
        // digits, saturated to 32 bits); 0 when absent.
        std::int32_t Int(std::string_view key) const;
        // Present and not "0".
        bool Flag(std::string_view key) const;
        // The variable that receives the result.
        const std::string& Name() const { return Text("name"); }
        const LogSink& GetLog() const { return m_log; }

    private:
        const CScriptParams& m_params;
        const LogSink& m_log;
    };

    using Handler = void (*)(CVarTag&, const CCall&);
    // The system function of that name, or null.
    static Handler FindHandler(std::string_view system);

    // Logs an engine message given in UTF-8, converted to the game's charset.
    void LogError(const CCall& call, std::string_view utf8Message) const;

    void SetArray(const std::string& name, const std::vector<std::string>& elements);
    void SetLayerInfo(const std::string& prefix, const IVarTagQueries::CLayerInfo& layer);
    std::string GetSaveFilePath(std::string_view fileName) const;

    void VarExist(const CCall& call);
    void Random(const CCall& call);
    void Find(const CCall& call);
    void Substr(const CCall& call);
    void Implode(const CCall& call);
    void Explode(const CCall& call);
    void ConvertEncoding(const CCall& call);
    void Date(const CCall& call);
    void MessageTags(const CCall& call);
    void BacklogTags(const CCall& call);
    void LayerInfo(const CCall& call);
    void SoundInfo(const CCall& call);
    void FileExist(const CCall& call);
    void FileUpdateTime(const CCall& call);
    void FileCrc(const CCall& call);
    void Fonts(const CCall& call);

    CNavarelVariables& m_variables;
    IVarTagQueries& m_queries;
    CVarTagSettings m_settings;
    std::mt19937 m_random;
    std::uniform_int_distribution<std::int32_t> m_draw {0, RandomMaximum};
};

}  // namespace navarel
