/*
 * Handles layer tweens ("lytween", "lytweendel"), tween sets ("tweenset" … "/tweenset") and the
 * text tween lists of "scetween". A layer tween targets either a tree layer or, with a leading
 * "~", an interface object. A tween on its own is registered at once and its id is attached to the
 * target. Inside a set, it joins a CTweenQueue, which "/tweenset" registers as one tween and
 * attaches to every target it touched. The attached ids let "lytweendel" finish a target's tweens.
 * When not restoring, the save data gets either the block to run again or a "lyprop" block holding
 * the tween's final value.
 */
#include "ENGINE/CTweenTags.h"

#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/CTweenQueue.h"
#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/Easing.h"
#include "DISPLAY/TTween.h"
#include "DISPLAY/TweenSetter.h"
#include "DISPLAY/VisualProperties.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/Parameters.h"
#include "GRAPHICS/CGraphicContext.h"
#include "SAVE/CSaveData.h"
#include "TEXT/CBackLog.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace navarel {

namespace {

constexpr std::string_view PropertyTagName = "lyprop";
constexpr std::string_view TweenTagName = "lytween";

// A "type" name of "scetween": a list of the current message layer or of
// the backlog.
struct CListName {
    std::string_view name;
    std::optional<CTextTags::TweenList> layerList;
    CBackLog::TweenList backlogList;
    // The characters come in (false) or go out (true).
    bool out;
};

// The first four names pick a list of the current message layer, and their backlog field is left
// value-initialized. The backlog names leave layerList empty.
constexpr std::array<CListName, 8> kListNames = {{
    {"in", CTextTags::TweenList::In, {}, false},
    {"out", CTextTags::TweenList::Out, {}, true},
    {"show", CTextTags::TweenList::Show, {}, false},
    {"hide", CTextTags::TweenList::Hide, {}, true},
    {"backlog_down_in", std::nullopt, CBackLog::TweenList::DownIn, false},
    {"backlog_down_out", std::nullopt, CBackLog::TweenList::DownOut, true},
    {"backlog_up_in", std::nullopt, CBackLog::TweenList::UpIn, false},
    {"backlog_up_out", std::nullopt, CBackLog::TweenList::UpOut, true},
}};

// This is a linear search by exact name, and an unknown type gives null.
const CListName* FindListName(std::string_view type)
{
    const auto found = std::find_if(
        kListNames.begin(), kListNames.end(), [type](const CListName& entry) { return entry.name == type; });
    return found == kListNames.end() ? nullptr : &*found;
}

// A flag parameter: present and not "0".
bool IsFlagSet(const CScriptBlock& block, std::string_view key)
{
    // A parameter that is present but empty counts as set.
    const std::string* value = block.FindParam(key);
    return value && *value != "0";
}

// The text tween parameter of a "param" name: the property index and
// whether it acts on the whole text; an unknown name keeps the index that
// plays no tween.
void ReadTextTweenParam(std::string_view name, CTextTweenInfo& info)
{
    // The prefix is removed before the lookup, so "entire" followed by a property name finds that
    // property with entire set. Without the prefix, entire is false.
    constexpr std::string_view entirePrefix = "entire";
    const bool entire = name.starts_with(entirePrefix);
    if (entire)
        name.remove_prefix(entirePrefix.size());
    if (const std::optional<TweenProperty> property = FindTweenProperty(name)) {
        info.param = static_cast<std::int32_t>(*property);
        info.entire = entire;
    }
}

}  // namespace

CTweenTags::CTweenTags(CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CTweenRegistry& registry)
    : m_engine(engine), m_graphics(graphics), m_saveData(saveData), m_registry(registry)
{
}

CTweenTags::~CTweenTags() = default;

void CTweenTags::RegisterTags(CTagTable& table)
{
    table.Register("lytween", *this, &CTweenTags::TagLayerTween,
        {"id", "param", "from", "to", "msec", "delay", "ease", "loop", "repeat", "yoyo", "delete", "sync"});
    table.Register("lytweendel", *this, &CTweenTags::TagLayerTweenDelete, {"id"});
    table.Register("tweenset", *this, &CTweenTags::TagTweenSet, {});
    table.Register("/tweenset", *this, &CTweenTags::TagTweenSetEnd, {});
    table.Register("scetween", *this, &CTweenTags::TagSceneTween,
        {"mode", "type", "param", "ease", "diff", "msec", "delay", "randomdelay"});
}

// Needs m_graphics, which each caller checks first. A tree layer is chosen before an interface
// object, and when the tree lookup of "!" succeeds, the target is the root itself.
bool CTweenTags::FindTarget(const std::string& id, CTarget& target) const
{
    const std::shared_ptr<CNavarelLayer>& root = m_graphics->GetRoot();
    if (root->FindLayer(id, target.node) && id == "!")
        target.node = root;
    if (target.node) {
        target.object = target.node;
        return true;
    }
    // Otherwise only an id starting with "~" can match. "~name" looks up "name" among the
    // interface objects and keeps that key, so the tweens can be filed under it.
    if (!id.starts_with('~'))
        return false;
    CGraphicContext::CInterfaceMap& objects = m_graphics->GetInterfaceObjects();
    const auto found = objects.find(std::string_view(id).substr(1));
    if (found == objects.end())
        return false;
    target.object = found->second.object;
    target.interfaceName = found->first;
    return true;
}

void CTweenTags::Attach(const std::string& id, int tweenId)
{
    CTarget target;
    if (!FindTarget(id, target))
        return;
    // A tree layer keeps its tween ids itself.
    if (target.node) {
        target.node->AddTween(tweenId);
        return;
    }
    // Ids of tweens that ended are let go here, so the set stays as small as
    // the object's running tweens.
    std::set<int>& ids = m_interfaceTweens[target.interfaceName];
    std::erase_if(ids, [this](int running) { return !m_registry.IsTweenRunning(running); });
    ids.insert(tweenId);
}

bool CTweenTags::TagLayerTween(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    CTarget target;
    // An id that names neither a tree layer nor a "~" interface object logs a warning and returns
    // false. An unknown param name also returns false, but without a log.
    if (!FindTarget(id, target)) {
        m_engine.LogAt(CNavarel::LogWarning, block, "[%s id=\"%s\"] 指定されたレイヤーが見つかりません。",
            block.GetName().c_str(), id.c_str());
        return false;
    }
    const std::optional<TweenProperty> property = FindTweenProperty(GetTextParam(block, "param"));
    if (!property)
        return false;
    const int from = TweenValueFromScript(*property, GetTextParam(block, "from"));
    const int to = TweenValueFromScript(*property, GetTextParam(block, "to"));
    TTween<int>::Setter setter = MakeTweenSetter(target.object, *property);
    // A tween on its own puts the target at "from" at once. Inside a set, the start value is not
    // applied here.
    if (!m_tweenSet)
        setter(from);
    auto tween = std::make_unique<TTween<int>>(
        std::move(setter), from, to, GetIntParam(block, "msec", 0), GetIntParam(block, "delay", 0));
    // An ease name that FindEase does not know gives linear.
    tween->SetEase(FindEase(GetTextParam(block, "ease")).value_or(kEaseLinear));
    int loopCount = 0;
    int backAndForthCount = 0;
    // "loop" is used before "repeat", and either one before "yoyo". For example, loop="-1" with
    // yoyo="2" sets only a loop count of -1. Both counts stay 0 when none of these parameters is
    // given.
    if (const std::string* loop = block.FindParam("loop") ? block.FindParam("loop") : block.FindParam("repeat")) {
        loopCount = ReadDecimal(*loop);
        tween->SetLoopCount(loopCount);
    } else if (const std::string* yoyo = block.FindParam("yoyo")) {
        backAndForthCount = ReadDecimal(*yoyo);
        tween->SetBackAndForthCount(backAndForthCount);
    }
    const bool deletes = IsFlagSet(block, "delete");
    const bool sync = IsFlagSet(block, "sync");
    // The completions hold a weak copy of m_self, so a completion that runs after m_self has
    // released it does nothing.
    const std::weak_ptr<CTweenTags*> self = m_self;
    // Only one completion is set. With sync, it ends the timed wait. Otherwise, with delete, it
    // runs a copy of this block renamed "lydel" with the same parameters.
    if (sync) {
        tween->SetCompletion([self] {
            if (const auto topic = self.lock()) {
                CNavarel& engine = (*topic)->m_engine;
                if (engine.GetState() == CNavarel::WaitState::TimedWait)
                    engine.EndWait();
            }
        });
    } else if (deletes) {
        CScriptBlock deletion = block;
        deletion.SetName("lydel");
        tween->SetCompletion([self, deletion = std::move(deletion)] {
            if (const auto topic = self.lock())
                (*topic)->m_engine.ExecuteBlock(deletion, Restoring::No);
        });
    }

    // Inside a set, the target id is attached only at "/tweenset". On its own, the registry id
    // goes to the target now.
    if (m_tweenSet) {
        m_tweenSet->Append(std::move(tween));
        m_tweenSetIds.insert(id);
    } else {
        Attach(id, m_registry.RegisterTween(std::move(tween)));
    }
    // Replayed blocks are not recorded again into the save data they come from.
    if (restoring == Restoring::No)
        RecordTween(block, loopCount, backAndForthCount, deletes);
    // Only a sync tween stops stepping, and it does so in a timed wait that its completion ends.
    if (!sync)
        return false;
    m_engine.SetWaitState(CNavarel::WaitState::TimedWait);
    return true;
}

void CTweenTags::RecordTween(const CScriptBlock& block, int loopCount, int backAndForthCount, bool deletes)
{
    const std::string& id = GetTextParam(block, "id");
    if (loopCount == -1 || backAndForthCount == -1 || deletes) {
        // A tween that never ends (or ends by removing its layer) is run
        // again by the loader.
        m_saveData.RecordBlock(id, block, CSaveData::Record::Append);
        return;
    }
    // Otherwise the final value is recorded. With no loop count, an odd yoyo count records "from",
    // as with yoyo=1 or yoyo=3. yoyo=2, or any finite loop count, records "to". The "lyprop" block
    // is merged into the id's record.
    const bool restsAtFrom = loopCount == 0 && backAndForthCount % 2 != 0;
    CScriptBlock outcome(CScriptBlock::Type::Tag, block.GetLine(), std::string(PropertyTagName));
    outcome.SetParam("id", id);
    outcome.SetParam(GetTextParam(block, "param"), GetTextParam(block, restsAtFrom ? "from" : "to"));
    m_saveData.RecordBlock(id, outcome, CSaveData::Record::Merge);
}

bool CTweenTags::TagLayerTweenDelete(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    CTarget target;
    // A tree layer finishes all its own tweens. An interface object finishes every id filed under
    // its name.
    if (FindTarget(id, target)) {
        if (target.node) {
            target.node->FinishTweens();
        } else if (const auto found = m_interfaceTweens.find(target.interfaceName); found != m_interfaceTweens.end()) {
            // Taken out first: a completion may start new tweens.
            const std::set<int> ids = std::move(found->second);
            m_interfaceTweens.erase(found);
            for (const int tweenId : ids)
                m_registry.FinishTween(tweenId);
        }
    }
    // The recorded "lytween" blocks of the id are erased even when no target was found.
    if (restoring == Restoring::No)
        m_saveData.EraseBlocks(id, TweenTagName);
    return false;
}

bool CTweenTags::TagTweenSet(const CScriptBlock&, Restoring)
{
    // A second "tweenset" before "/tweenset" keeps adding to the queue that is already open.
    if (!m_tweenSet)
        m_tweenSet = std::make_unique<CTweenQueue>();
    return false;
}

bool CTweenTags::TagTweenSetEnd(const CScriptBlock&, Restoring)
{
    if (!m_tweenSet)
        return false;
    // The queue becomes one registry tween, and its id is attached to every target id gathered.
    // The gathered ids are emptied even without graphics.
    const int tweenId = m_registry.RegisterTween(std::move(m_tweenSet));
    const std::set<std::string> ids = std::exchange(m_tweenSetIds, {});
    if (m_graphics) {
        for (const std::string& id : ids)
            Attach(id, tweenId);
    }
    return false;
}

CTweenTags::CTextTweens* CTweenTags::FindTextTweens(std::string_view type)
{
    const CListName* entry = FindListName(type);
    if (!entry)
        return nullptr;
    CTextTags& text = m_engine.GetText();
    // Layer lists belong to the current message layer and are created empty on first use. Backlog
    // lists come from the backlog.
    if (entry->layerList)
        return &text.GetTweens(text.GetCurrentId(), *entry->layerList);
    return &text.GetBackLog().GetTweens(entry->backlogList);
}

bool CTweenTags::TagSceneTween(const CScriptBlock& block, Restoring)
{
    const std::string& mode = GetTextParam(block, "mode");
    const std::string& type = GetTextParam(block, "type");
    // Mode "init" empties the named list. Any mode other than "init" and "add", or an unknown
    // type, is ignored.
    if (mode == "init") {
        if (CTextTweens* tweens = FindTextTweens(type))
            tweens->clear();
        return false;
    }
    if (mode != "add")
        return false;
    const CListName* list = FindListName(type);
    if (!list)
        return false;
    CTextTweenInfo info;
    ReadTextTweenParam(GetTextParam(block, "param"), info);
    const std::string& ease = GetTextParam(block, "ease");
    // "none" means linear, and a name that FindEase does not know gives kEaseFallback.
    info.ease = ease == "none" ? kEaseLinear : FindEase(ease).value_or(kEaseFallback);
    info.diff = GetIntParam(block, "diff", 0);
    // For the two scale properties, diff is given in percent and converted with PercentToFixed.
    if (info.param == CTextTweenInfo::PARAM_XSCALE || info.param == CTextTweenInfo::PARAM_YSCALE)
        info.diff = PercentToFixed(info.diff);
    info.msec = GetIntParam(block, "msec", 0);
    info.delay = GetIntParam(block, "delay", 0);
    info.randomdelay = IsFlagSet(block, "randomdelay");
    // The direction comes from the list name: out, hide and the two backlog out lists mark
    // characters leaving.
    info.out = list->out;
    // The result is never null here, because the type was found in the table above.
    FindTextTweens(type)->push_back(info);
    return false;
}

}  // namespace navarel
