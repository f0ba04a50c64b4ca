/*
 * Checks how the player record is loaded, repaired and saved, using the fixture's temporary
 * folder, catalogue, analytics sink and a file system whose writes and renames can be made to
 * fail. Load parses the file and brings the record in line with the catalogue in memory, reporting
 * what it repaired in one analytics event. The file itself changes only on a save, and
 * AddDieToPlayer is a load, an add and a save in one. Tests plant file text, then compare the
 * record, the log, the events and the text on disk.
 */
#include <gtest/gtest.h>

#include <map>

#include "ProgressionFixture.h"
#include "platform/core/Log.h"
#include "progression/PlayerDataInterface.h"
#include "progression/RepairsDictionary.h"

namespace sixdice {
namespace {

using testing::PlayerDataFixture;
using testing::ReadText;
using testing::WriteText;

// Exact text of a saved fresh record: compact, keys in declared order, six default slots and the
// default die with -1 in place of a count. It is compared as a string, so a change of order or
// spacing fails.
constexpr const char* FRESH_RECORD =
    R"({"version":1,"name":"","playDiceIds":["default","default","default","default","default","default"],)"
    R"("diceCollection":[{"dieId":"default","quantity":-1}]})";

class PlayerDataTest : public PlayerDataFixture {
protected:
    // Finds the first repair event, or null when nothing was repaired. The pointer goes into the
    // sink's own list, so it must not be kept across a clear or a further event.
    const AnalyticsEvent* RepairEvent() const {
        for (const AnalyticsEvent& event : analyticsSink.events) {
            if (event.kind == AnalyticsEventKind::Custom && event.name == "playerDataRepaired") {
                return &event;
            }
        }
        return nullptr;
    }
    // Gives "<absent>" when the event or the key is missing, so a comparison fails with readable
    // text instead of a null access.
    std::string RepairValue(const std::string& key) const {
        const AnalyticsEvent* event = RepairEvent();
        if (event == nullptr || !event->parameters.contains(key)) {
            return "<absent>";
        }
        return std::get<std::string>(event->parameters.at(key));
    }
};

TEST_F(PlayerDataTest, NoFileGivesAFreshRecordAndWritesNothing) {
    const PlayerData record = playerData.Load(false);
    EXPECT_EQ(record, PlayerData("", *catalogue->defaultDie));
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.playDiceIds, std::vector<std::string>(6, "default"));
    EXPECT_EQ(record.diceCollection, std::vector<PlayerCollectedDie>{PlayerCollectedDie("default", -1)});
    // Loading with no file present must not create one.
    EXPECT_FALSE(playerData.FileExists());
    EXPECT_EQ(playerData.DataFilepath(), folder.Path() / "PlayerData.json");
}

TEST_F(PlayerDataTest, TheComputerOpponentNeverReadsTheFile) {
    // The file holds a won die, so a collection of one entry below shows that its contents were
    // not used.
    Own({{"rare0", 2}});
    const PlayerData ai = playerData.Load(true);
    EXPECT_EQ(ai.name, "AI");
    EXPECT_EQ(ai.playDiceIds, std::vector<std::string>(6, "default"));
    EXPECT_EQ(ai.diceCollection.size(), 1u);
}

TEST_F(PlayerDataTest, SavesOneLineInDeclaredKeyOrderAndReadsItBack) {
    ASSERT_TRUE(playerData.Save(PlayerData("", *catalogue->defaultDie)));
    EXPECT_EQ(ReadText(File()), FRESH_RECORD);

    PlayerData record("", *catalogue->defaultDie);
    // The added dice are ones the catalogue knows and their counts stay below six, so the load has
    // nothing to repair and the sink stays empty.
    record.playDiceIds[2] = "epic0";
    record.diceCollection.emplace_back("epic0", 1);
    record.diceCollection.emplace_back("common1", 4);
    ASSERT_TRUE(playerData.Save(record));
    EXPECT_EQ(playerData.Load(false), record);
    EXPECT_EQ(playerData.e_PlayerData, record);
    EXPECT_EQ(ReadText(File()).find('\n'), std::string::npos);
    EXPECT_TRUE(analyticsSink.events.empty());
}

TEST_F(PlayerDataTest, ReadsByKeyAndFillsAbsentKeys) {
    // Keys come in another order, even inside an entry, one key is unknown, and "name" and
    // "playDiceIds" are missing.
    WriteText(File(),
              R"({"diceCollection":[{"quantity":-1,"dieId":"default"},{"dieId":"rare1","quantity":2}],)"
              R"("extra":true,"version":1})");
    const PlayerData record = playerData.Load(false);
    EXPECT_EQ(record.name, "");
    EXPECT_TRUE(record.playDiceIds.empty());  // the repair does not lengthen a play set
    EXPECT_EQ(record.diceCollection[1], PlayerCollectedDie("rare1", 2));
    // The record's play set stays empty; it is GetPlayDice that fills the six slots with the
    // default die.
    const auto playDice = record.GetPlayDice(*catalogue);
    ASSERT_EQ(playDice.size(), 6u);
    for (const CollectibleDie* die : playDice) {
        EXPECT_EQ(die, catalogue->defaultDie);
    }

    // An empty object is still readable, and the default entry is put into its missing collection.
    WriteText(File(), "{}");
    EXPECT_EQ(playerData.Load(false).diceCollection,
              std::vector<PlayerCollectedDie>{PlayerCollectedDie("default", -1)});
}

TEST_F(PlayerDataTest, AnUnreadableFileGivesAFreshRecordAndIsKeptBesideTheNextSave) {
    // Covers text that is not JSON, an empty file, valid JSON whose top level is not an object,
    // and an object cut short.
    for (const char* bad : {"not json at all", "", "[1,2,3]", "\"a string\"", "{\"truncated\":"}) {
        SCOPED_TRACE(bad);
        WriteText(File(), bad);
        LogCapture log;
        EXPECT_EQ(playerData.Load(false), PlayerData("", *catalogue->defaultDie));
        EXPECT_EQ(log.Count(LogLevel::Warning), 2);
        ASSERT_EQ(log.Records().size(), 2u);
        EXPECT_EQ(log.Records()[1].message, "JSON file was unreadable, returning new PlayerData()");
        // The load leaves the bad text where it is; it is put aside only when the next save is
        // about to replace it.
        EXPECT_EQ(ReadText(File()), bad);

        ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("common0")));
        EXPECT_EQ(ReadText(CorruptCopy()), bad);  // the newest bad copy
        // Each round starts again from an unreadable file, so the count is 1 every time and does
        // not grow with the rounds.
        EXPECT_EQ(playerData.GetPlayerCollectedDie("common0").quantity, 1);
    }
}

// One bad field costs only itself: the other dice stay, the bad one is dropped or clamped, the log names
// it, the file as it was is kept as ".corrupt" beside the next save, and that save is in the usual form.
TEST_F(PlayerDataTest, ABadFieldIsRepairedOnItsOwnAndTheRestIsKept) {
    const std::string kept = R"({"dieId":"rare0","quantity":2},{"dieId":"epic0","quantity":1})";
    // Puts the default entry in front of the given dice, as a loaded collection has it. The list
    // is taken by value so the caller's copy stays unchanged.
    const auto collection = [](std::vector<PlayerCollectedDie> won) {
        won.insert(won.begin(), PlayerCollectedDie("default", -1));
        return won;
    };
    const std::vector<PlayerCollectedDie> keptDice{{"rare0", 2}, {"epic0", 1}};
    struct Case {
        std::string bad;  // one more entry, or one field, in an otherwise good file
        std::vector<PlayerCollectedDie> dice;
        std::string logged;
    };
    // Whole numbers above the limit are read as 6, even those too large for an int, so the die is
    // kept.
    std::vector<PlayerCollectedDie> clamped = keptDice;
    clamped.emplace_back("common0", 6);
    // A quantity that is text, a fraction or a large negative number drops its entry rather than
    // being guessed at. Entries are numbered from zero: default is 0, rare0 is 1 and epic0 is 2,
    // so the added one is entry 3.
    const std::vector<Case> cases{
        {R"({"dieId":"common0","quantity":1000000000000})", clamped, "quantity 1000000000000; read as 6"},
        {R"({"dieId":"common0","quantity":1e300})", clamped, "read as 6"},
        {R"({"dieId":"common0","quantity":"3"})", keptDice, R"(quantity "3", not a whole number; dropped)"},
        {R"({"dieId":"common0","quantity":2.5})", keptDice, "quantity 2.5, not a whole number; dropped"},
        {R"({"dieId":"common0","quantity":-1e12})", keptDice, "not a whole number; dropped"},
        {R"({"dieId":7,"quantity":1})", keptDice, R"("dieId" that is not a string; dropped)"},
        {R"("common0")", keptDice, "entry 3 is not an object; dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        const std::string text =
            R"({"version":1,"name":"","playDiceIds":["rare0","epic0"],"diceCollection":[)"
            R"({"dieId":"default","quantity":-1},)" +
            kept + "," + c.bad + "]}";
        WriteText(File(), text);
        LogCapture log;
        const PlayerData record = playerData.Load(false);
        EXPECT_EQ(record.diceCollection, collection(c.dice));
        EXPECT_EQ(record.playDiceIds, (std::vector<std::string>{"rare0", "epic0"}));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
        // That message belongs to a file given up as a whole; here only one field was at fault.
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "JSON file was unreadable"));

        // The add loads the damaged file again, repairs it the same way and puts rare1 at the end.
        // Its save must first keep the original text.
        ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare1")));
        EXPECT_EQ(ReadText(CorruptCopy()), text);
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "with fields that could not be read whole, as "
                                 "PlayerData.json.corrupt"));
        std::vector<PlayerCollectedDie> saved = c.dice;
        saved.emplace_back("rare1", 1);
        std::string error;
        // Parsed with FromJson instead of Load, so that Load's repair against the catalogue cannot
        // hide a flaw in what was saved.
        const std::optional<PlayerData> reread = PlayerData::FromJson(ReadText(File()), error);
        ASSERT_TRUE(reread) << error;
        EXPECT_EQ(reread->diceCollection, collection(saved));
        // Removed so that the next case cannot pass on the copy left by this one.
        std::filesystem::remove(CorruptCopy());
    }
}

// Fields outside the collection are read as their default on their own, each with its line in the log.
TEST_F(PlayerDataTest, ABadFieldOutsideTheCollectionKeepsTheCollection) {
    const std::string dice =
        R"("diceCollection":[{"dieId":"default","quantity":-1},{"dieId":"rare0","quantity":3}])";
    const std::vector<PlayerCollectedDie> owned{{"default", -1}, {"rare0", 3}};
    // Expected only when the collection itself is not a list, since then there are no entries to
    // keep.
    const std::vector<PlayerCollectedDie> fresh{{"default", -1}};
    struct Case {
        std::string text;
        std::string logged;
        std::vector<PlayerCollectedDie> dice;
    };
    // List entries count from zero, so the 4 after "rare0" is entry 1.
    const std::vector<Case> cases{
        {R"({"version":"one",)" + dice + "}", R"("version" is "one"; read as 1)", owned},
        {R"({"name":["Ada"],)" + dice + "}", R"("name" is not a string)", owned},
        {R"({"playDiceIds":5,)" + dice + "}", R"("playDiceIds" is not a list)", owned},
        {R"({"playDiceIds":["rare0",4],)" + dice + "}", R"("playDiceIds" entry 1 is not a string)", owned},
        {R"({"diceCollection":{"rare0":3}})", R"("diceCollection" is not a list)", fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(File(), c.text);
        LogCapture log;
        const PlayerData record = playerData.Load(false);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "JSON file was unreadable"));
        EXPECT_EQ(record.version, 1);
        EXPECT_EQ(record.name, "");
        EXPECT_EQ(record.diceCollection, c.dice);
        // A slot may hold rare0 or the default die, since the cases damage the play set in
        // different ways; no other die may turn up.
        for (const CollectibleDie* die : record.GetPlayDice(*catalogue)) {
            EXPECT_TRUE(die == catalogue->defaultDie || die->id == "rare0") << die->id;
        }
    }
}

TEST_F(PlayerDataTest, AReadableFileIsNotCopiedAside) {
    // The stored file is whole, so replacing it loses nothing and needs no copy.
    Own({{"rare0", 1}});
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    EXPECT_FALSE(std::filesystem::exists(CorruptCopy()));
}

TEST_F(PlayerDataTest, AnUnreadableFileThatCannotBeKeptIsNotOverwritten) {
    WriteText(File(), "{broken");
    // With writes failing, the bad text cannot be copied aside. The save has to stop there,
    // because going on would destroy the only copy of that text.
    fs.failWrite = true;
    LogCapture log;
    int saves = 0;
    playerData.m_PlayerDataDidSave.AddListener([&] { ++saves; });
    EXPECT_FALSE(playerData.Save(PlayerData("", *catalogue->defaultDie)));
    EXPECT_EQ(ReadText(File()), "{broken");
    // Listeners hear only of saves that reached the disk.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData was not saved"));
}

// The write of the temporary file fails, or it is written and the rename never happens (as when the
// process dies between the two): either way the previous file stays whole and loadable.
TEST_F(PlayerDataTest, AnInterruptedSaveLeavesThePreviousFileLoadable) {
    Own({{"epic0", 3}});
    const PlayerData before = playerData.Load(false);
    const std::string beforeText = ReadText(File());
    int saves = 0;
    playerData.m_PlayerDataDidSave.AddListener([&] { ++saves; });

    // One pass lets the temporary file be written and fails its rename, the other fails the write
    // itself; exactly one of the two flags is set in each pass.
    for (const bool renameFails : {true, false}) {
        SCOPED_TRACE(renameFails ? "rename fails" : "write fails");
        fs.failRename = renameFails;
        fs.failWrite = !renameFails;
        LogCapture log;
        EXPECT_FALSE(playerData.AddDieToPlayer(catalogue->GetDieById("common2")));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData was not saved"));
        EXPECT_EQ(ReadText(File()), beforeText);
        // The failed add must not show up in a later load: the record still equals the one read
        // before it.
        EXPECT_EQ(playerData.Load(false), before);
        EXPECT_EQ(saves, 0);
    }
    fs.failRename = fs.failWrite = false;
    EXPECT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("common2")));
    EXPECT_EQ(saves, 1);
    // A count of 1 shows that the two failed adds left nothing behind to be counted.
    EXPECT_EQ(playerData.GetPlayerCollectedDie("common2").quantity, 1);
}

TEST_F(PlayerDataTest, EverySuccessfulSaveRaisesTheSignalOnce) {
    int saves = 0;
    playerData.m_PlayerDataDidSave.AddListener([&] { ++saves; });
    playerData.Save(PlayerData("", *catalogue->defaultDie));
    EXPECT_EQ(saves, 1);
    playerData.AddDieToPlayer(catalogue->GetDieById("rare0"));
    EXPECT_EQ(saves, 2);
}

// One stored record and what Load must make of it: the play set, the collection and the values
// reported under each repair key.
struct RepairCase {
    const char* name;
    std::vector<std::string> playDiceIds;
    std::vector<PlayerCollectedDie> stored;
    std::vector<std::string> expectedPlayDice;
    std::vector<PlayerCollectedDie> expectedCollection;
    std::map<std::string, std::string> expectedRepairs;  // empty: no event at all
};

TEST_F(PlayerDataTest, RepairBringsARecordInLineWithTheCatalogue) {
    const std::vector<std::string> plain(6, "default");
    const PlayerCollectedDie base("default", -1);
    // Each reported value is followed by ", ". Play dice are reported by id, collection entries
    // only as "PlayerCollectedDie". Ids are case-sensitive, so "Rare0" is unknown although rare0
    // exists. With rare0 x2, default, rare0 x5, a new default entry goes in front, rare0 x2 stays,
    // and the stored default and second rare0 are both duplicates, hence two names. Capping a
    // count, filling an empty collection and keeping a retired die report nothing.
    const std::vector<RepairCase> cases = {
        {"consistent record",
         {"rare0", "default", "default", "default", "default", "epic0"},
         {base, {"rare0", 1}},
         {"rare0", "default", "default", "default", "default", "epic0"},
         {base, {"rare0", 1}},
         {}},
        {"unknown play die",
         {"default", "gone", "default", "default", "default", "default"},
         {base},
         plain,
         {base},
         {{"playSetMissmatch", "gone, "}}},
        {"two unknown play dice in slot order",
         {"zz", "default", "Rare0", "default", "default", "default"},
         {base},
         plain,
         {base},
         {{"playSetMissmatch", "zz, Rare0, "}}},
        {"won die first is kept behind the default entry",
         plain,
         {{"rare0", 2}},
         plain,
         {base, {"rare0", 2}},
         {{"firstColelctionDieMissmatch", "PlayerCollectedDie, "}}},
        {"won die first and again later keeps the first",
         plain,
         {{"rare0", 2}, base, {"rare0", 5}},
         plain,
         {base, {"rare0", 2}},
         {{"firstColelctionDieMissmatch", "PlayerCollectedDie, "},
          {"duplicateCollectionDieFound", "PlayerCollectedDie, PlayerCollectedDie, "}}},
        {"default die first with a count",
         plain,
         {{"default", 3}, {"epic0", 1}},
         plain,
         {base, {"epic0", 1}},
         {{"firstColelctionDieMissmatch", "PlayerCollectedDie, "}}},
        {"quantity above six is capped silently",
         plain,
         {base, {"common0", 9}},
         plain,
         {base, {"common0", 6}},
         {}},
        {"duplicate keeps the first and its count",
         plain,
         {base, {"common1", 3}, {"common1", 2}},
         plain,
         {base, {"common1", 3}},
         {{"duplicateCollectionDieFound", "PlayerCollectedDie, "}}},
        {"empty collection", plain, {}, plain, {base}, {}},
        {"unknown collected die stays in the file",
         plain,
         {base, {"retired", 2}},
         plain,
         {base, {"retired", 2}},
         {}},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink outlives each case, and the count of one event below holds only if earlier ones
        // are gone.
        analyticsSink.events.clear();
        PlayerData record;
        record.playDiceIds = c.playDiceIds;
        record.diceCollection = c.stored;
        // Written to disk first, so the repair is exercised through Load and not by a direct call.
        WriteText(File(), record.ToJson());

        const PlayerData loaded = playerData.Load(false);
        EXPECT_EQ(loaded.playDiceIds, c.expectedPlayDice);
        EXPECT_EQ(loaded.diceCollection, c.expectedCollection);
        // A record that needed no reported repair must send no event, not one without parameters.
        if (c.expectedRepairs.empty()) {
            EXPECT_TRUE(analyticsSink.events.empty());
            continue;
        }
        ASSERT_EQ(analyticsSink.events.size(), 1u);
        ASSERT_NE(RepairEvent(), nullptr);
        // Comparing the number of keys catches a repair that was reported but not expected; the
        // loop only finds missing or wrong ones.
        EXPECT_EQ(RepairEvent()->parameters.size(), c.expectedRepairs.size());
        for (const auto& [key, value] : c.expectedRepairs) {
            EXPECT_EQ(RepairValue(key), value) << key;
        }
    }
}

TEST_F(PlayerDataTest, TheRepairedRecordIsOnlyWrittenByTheNextSave) {
    // Both the unknown play die and the empty collection make Load change the record in memory,
    // yet the text on disk must stay the same.
    const std::string stored = R"({"version":1,"name":"","playDiceIds":["gone"],"diceCollection":[]})";
    WriteText(File(), stored);
    playerData.Load(false);
    EXPECT_EQ(ReadText(File()), stored);
}

TEST_F(PlayerDataTest, AddingADieCountsItUpAndNeverPastSix) {
    // There is no file yet, so the add starts from a fresh record and its save creates the file.
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare1")));
    EXPECT_EQ(playerData.Load(false).diceCollection,
              (std::vector<PlayerCollectedDie>{{"default", -1}, {"rare1", 1}}));
    EXPECT_TRUE(playerData.FileExists());
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare1")));
    EXPECT_EQ(playerData.GetPlayerCollectedDie("rare1").quantity, 2);

    // At the limit an add still succeeds and saves, but the count stays at 6.
    Own({{"epic0", 6}});
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("epic0")));
    EXPECT_EQ(playerData.GetPlayerCollectedDie("epic0").quantity, 6);
}

// The load at the start of the add already repairs the duplicate, so the saved record holds the first
// entry increased by one and the repair, not the add, reports it.
TEST_F(PlayerDataTest, AddingADieListedTwiceKeepsTheFirstEntry) {
    // The repair keeps the entry with 3 and drops the one with 2, then the add makes it 4; merging
    // the two would have given 6.
    Own({{"common0", 3}, {"common0", 2}});
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("common0")));
    EXPECT_EQ(playerData.Load(false).diceCollection,
              (std::vector<PlayerCollectedDie>{{"default", -1}, {"common0", 4}}));
    ASSERT_FALSE(analyticsSink.events.empty());
    EXPECT_EQ(RepairValue("duplicateCollectionDieFound"), "PlayerCollectedDie, ");
}

TEST_F(PlayerDataTest, LooksUpACollectedDieInTheFile) {
    Own({{"common2", 4}});
    EXPECT_EQ(playerData.GetPlayerCollectedDie("common2"), PlayerCollectedDie("common2", 4));
    // A die that is not in the collection comes back as a default-constructed entry, so callers
    // get no error to handle.
    EXPECT_EQ(playerData.GetPlayerCollectedDie("common1"), PlayerCollectedDie());
    EXPECT_EQ(playerData.GetPlayerCollectedDie("default").quantity, -1);
}

TEST_F(PlayerDataTest, DeleteFileRemovesOnlyAnExistingFile) {
    // Called with no file present, where it must simply return.
    playerData.DeleteFile();
    Own({});
    ASSERT_TRUE(playerData.FileExists());
    playerData.DeleteFile();
    EXPECT_FALSE(playerData.FileExists());
}

TEST_F(PlayerDataTest, PlayDiceFillMissingSlotsAndFallBackForUnknownIds) {
    PlayerData record;
    // The two gaps are filled differently. Slot 1 holds an unknown id, so it gets the catalogue's
    // first die and a warning, while slots 2 to 5 are missing and get the default die.
    record.playDiceIds = {"epic0", "unknown"};
    LogCapture log;
    const auto dice = record.GetPlayDice(*catalogue);
    ASSERT_EQ(dice.size(), 6u);
    EXPECT_EQ(dice[0]->id, "epic0");
    EXPECT_EQ(dice[1], catalogue->collectibleDice[0]);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Collectible Die not found in DiceCollection: unknown"));
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(dice[i], catalogue->defaultDie);
    }
}

TEST_F(PlayerDataTest, CollectedDiceShowOnlyWhatTheCatalogueKnows) {
    PlayerData record("", *catalogue->defaultDie);
    // The catalogue does not know this id, so the result leaves it out, although a load and repair
    // would keep it in the record.
    record.diceCollection.emplace_back("retired", 2);
    record.diceCollection.emplace_back("rare0", 1);
    EXPECT_EQ(record.GetCollectedDice(*catalogue),
              (std::vector<PlayerCollectedDie>{{"default", -1}, {"rare0", 1}}));
}

// Values are joined in the order they were added, each followed by ", ". An empty value still
// leaves its separator, so "x", "" and "y" give "x, , y, ". A die is recorded by its type name,
// without its id or count.
TEST(RepairsDictionaryTest, EachKeyGathersItsValuesInOrder) {
    RepairsDictionary repairs;
    EXPECT_TRUE(repairs.Empty());
    repairs.AddOrUpdate("a", "x");
    repairs.AddOrUpdate("b", PlayerCollectedDie("rare0", 2));
    repairs.AddOrUpdate("a", "");
    repairs.AddOrUpdate("a", "y");
    EXPECT_EQ(repairs.Entries().at("a"), "x, , y, ");
    EXPECT_EQ(repairs.Entries().at("b"), "PlayerCollectedDie, ");
    EXPECT_EQ(std::get<std::string>(repairs.ToParameters().at("a")), "x, , y, ");
}

}  // namespace
}  // namespace sixdice
