/*
 * Plays whole games on seeded dice and checks that their records survive the trip through text,
 * and that a review names a mistake planted in them. PlayScripted ranks the allowed decisions of a
 * throw with Options, picks one, and records it, remembering the planted one together with its
 * position. Hand-written records cover the refusals: Resigned gives them a valid checksum, so that
 * they get past it and fail on the rule each one breaks.
 */
#include "rules/GameRecord.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/core/Log.h"
#include "rules/Coach.h"
#include "rules/ExpertTable.h"
#include "rules/GameReview.h"
#include "rules/ThrowScore.h"

namespace sixdice {
namespace {

// The static local is solved on the first call and shared from then on, so the tests in this
// process don't solve it again.
std::shared_ptr<const ExpertTable> Table2000() {
    static const auto table = std::make_shared<const ExpertTable>(ExpertTable::Solve({2000, 0}));
    return table;
}

// Every decision the rules allow on a throw, with the chance it leaves.
struct Option {
    unsigned mask;
    bool bank;
    double chance;
};
// Tries each non-empty set of dice, both throwing on and banking, and drops those for which
// DecisionChance has no value. Bit i stands for faces[i], so six dice give masks 1 to 63 and at
// most 126 options. The result is sorted best first: the front is the expert's choice and the back
// the worst one allowed.
std::vector<Option> Options(const Coach& coach, const std::vector<int>& faces, const CoachPosition& p) {
    std::vector<Option> options;
    for (unsigned mask = 1; mask < (1U << faces.size()); ++mask) {
        for (const bool bank : {false, true}) {
            if (const std::optional<double> chance = coach.DecisionChance(faces, mask, bank, p)) {
                options.push_back({mask, bank, *chance});
            }
        }
    }
    std::sort(options.begin(), options.end(),
              [](const Option& a, const Option& b) { return a.chance > b.chance; });
    return options;
}

// A game on seeded faces in which both sides play the expert's decisions, now and then the second best
// (small losses), and once, on `blunderTurn`'s first throw, the worst the rules allow.
struct ScriptedGame {
    GameRecord record;
    RecordedThrow blunder;
    CoachPosition blunderAt;
};

// Plays until one side has banked 2000 and returns the record with the planted blunder. If the
// first throw of `blunderTurn` scores nothing, there is no decision to spoil and `blunder` stays
// empty, so a test that relies on it needs a seed where that throw scores. The standard fixes the
// output of mt19937 but not that of uniform_int_distribution, so a seed's game can differ between
// standard libraries.
ScriptedGame PlayScripted(const Coach& coach, std::uint32_t seed, int blunderTurn) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> face(1, 6);
    ScriptedGame game;
    GameRecord& record = game.record;
    record.winningScore = 2000;
    record.firstPlayer = PlayerType::Opponent;
    // Index 0 is the Player and 1 the Opponent, matching `own` below.
    int banked[2] = {0, 0};
    PlayerType side = record.firstPlayer;
    for (int turn = 1; banked[0] < 2000 && banked[1] < 2000; ++turn) {
        const int own = side == PlayerType::Opponent ? 1 : 0;
        RecordedTurn& played = record.turns.emplace_back(RecordedTurn{side, {}});
        int dice = 6;
        int turnPoints = 0;
        for (int throwIndex = 0;; ++throwIndex) {
            RecordedThrow thrown;
            for (int i = 0; i < dice; ++i) {
                thrown.faces.push_back(face(random));
            }
            // A throw that scores nothing ends the turn. It is recorded without a keep, and the
            // points gathered in the turn are lost because `turnPoints` is never added to
            // `banked`.
            if (ThrowScore::OfFaces(thrown.faces).potentialScore == 0) {
                played.throws.push_back(thrown);
                break;
            }
            const CoachPosition p{banked[own], banked[1 - own], turnPoints};
            const std::vector<Option> options = Options(coach, thrown.faces, p);
            const bool plant = turn == blunderTurn && throwIndex == 0;
            // The second best only where it loses less than a point of chance.
            const bool slip =
                options.size() > 1 && random() % 2 == 0 && options[0].chance - options[1].chance < 0.01;
            // The planted blunder wins over a slip. Taking the front relies on a scoring throw
            // having at least one allowed decision.
            const Option& chosen = plant ? options.back() : options[slip ? 1 : 0];
            // The text lists the kept faces, not which dice they came from. With 1 5 5 thrown,
            // keeping either 5 reads the same, so the mask is stored in one agreed form; otherwise
            // a record read back could differ from the original.
            thrown.keepMask = GameRecord::CanonicalKeep(thrown.faces, chosen.mask);
            thrown.bank = chosen.bank;
            played.throws.push_back(thrown);
            if (plant) {
                game.blunder = thrown;
                game.blunderAt = p;
            }
            if (thrown.bank) {
                // `turnPoints` holds only the earlier throws of the turn at this point, so the
                // points of the current keep are added here.
                banked[own] += turnPoints + thrown.KeepPoints();
                break;
            }
            turnPoints += thrown.KeepPoints();
            // The next throw uses the dice not kept: keeping 1 5 5 out of six leaves three.
            dice = thrown.DiceLeft();
        }
        side = side == PlayerType::Opponent ? PlayerType::Player : PlayerType::Opponent;
    }
    return game;
}

TEST(GameRecordTest, ARecordRoundTripsThroughItsText) {
    const Coach coach(Table2000());
    ScriptedGame game = PlayScripted(coach, 5, 3);
    ASSERT_GT(game.record.turns.size(), 3U);
    // Covers a record without a seed as well as one with it, since the field is optional. Writing
    // the parsed record again must also give the same text.
    for (const std::optional<std::uint64_t> seed :
         {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(77)}) {
        game.record.seed = seed;
        const std::string text = game.record.ToText();
        const std::optional<GameRecord> back = GameRecord::FromText(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, game.record);
        EXPECT_EQ(back->ToText(), text);
    }
    // A game given up ends inside a turn.
    game.record.turns.back().throws.back().bank = false;
    EXPECT_TRUE(GameRecord::FromText(game.record.ToText()).has_value());
}

// Re-signed after the edit, so only the rules can tell.
std::string Resigned(std::string body) {
    // Callers end the body with a placeholder line, "check x", which is cut off here. Without any
    // "check " in the body, rfind returns npos and erase throws.
    body.erase(body.rfind("check "));
    // This is 64-bit FNV-1a: xor the byte in, then multiply. It has to match the sum the reader
    // computes, or each re-signed case would fail on its checksum instead of its own fault. The
    // cast keeps bytes above 127 from being sign-extended.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : body) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return body + "check " + hex + "\n";
}

TEST(GameRecordTest, ADamagedRecordIsRefusedWithTheFaultLogged) {
    const std::string good =
        "sixdice-record 1\n"
        "options type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\n"
        "turn 0 155236:155t 423\n";
    // One broken text and the words its refusal must log. Checking the words matters because a
    // text refused for some other reason would otherwise pass. In the case of too many dice, for
    // example, keeping a single 1 out of six leaves five, yet the next throw shows six. In the
    // case of another version, substr(17) skips the 17 characters of the good first line, newline
    // included.
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        {"cut short", Resigned(good + "check x\n").substr(0, 40), "cut short"},
        {"empty", "", "cut short"},
        {"no checksum", good, "no checksum"},
        {"a flipped digit",
         [&] {
             std::string text = Resigned(good + "check x\n");
             // Changes the first die from 1 to 3 after signing, so the stored checksum no longer
             // fits.
             text[text.find("155236")] = '3';
             return text;
         }(),
         "checksum does not match"},
        {"another version", Resigned("sixdice-record 2\n" + good.substr(17) + "check x\n"),
         "not a game record"},
        {"an option out of range",
         Resigned(
             "sixdice-record 1\noptions type=9 win=1000 start=300 komi=0 ai=1 level=1 first=0\ncheck x\n"),
         "out of range"},
        {"a face of 7",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155237:1t\ncheck x\n"),
         "malformed"},
        {"a keep that is not thrown",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236:11t\ncheck x\n"),
         "malformed"},
        {"a keep that scores nothing",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236:12t\ncheck x\n"),
         "do not score"},
        {"too many dice",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236:1t 155236:1t\ncheck x\n"),
         "throws 6 dice, not 5"},
        {"a bank before the points to start",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236:1b\ncheck x\n"),
         "banks before the points to start"},
        {"a scoring throw kept nothing",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236\ncheck x\n"),
         "scores but keeps nothing"},
        {"the wrong side",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 1 "
                  "22346\ncheck x\n"),
         "not on turn"},
        {"a turn left open",
         Resigned("sixdice-record 1\noptions type=1 win=1000 start=300 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236:1t\nturn 1 22346\ncheck x\n"),
         "stops before it banks or busts"},
        {"play after the win",
         Resigned("sixdice-record 1\noptions type=1 win=100 start=0 komi=0 ai=1 level=1 first=0\nturn 0 "
                  "155236:1b\nturn 1 22346\ncheck x\n"),
         "follows the end of the game"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier case's messages from satisfying this one.
        LogCapture log;
        EXPECT_FALSE(GameRecord::FromText(c.text).has_value()) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Refusing a game record")) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged))
            << c.what << ": " << (log.Records().empty() ? "" : log.Records().back().message);
    }
    // The good one, signed, is accepted.
    EXPECT_TRUE(GameRecord::FromText(Resigned(good + "check x\n")).has_value());
}

// Where the game was lost: the planted blunder comes first, with what the expert would have done.
TEST(GameReviewTest, APlantedBlunderIsTheCostliestDecision) {
    const Coach coach(Table2000());
    for (const std::uint32_t seed : {3U, 11U, 19U}) {
        // Turn 2 is the Player's, because the Opponent opens the game, and the checks on `first`
        // below count on that.
        const ScriptedGame game = PlayScripted(coach, seed, 2);
        ASSERT_TRUE(GameRecord::FromText(game.record.ToText()).has_value());
        const GameReview review = ReviewGame(game.record, coach);
        // The slips cost something too, and at most three decisions are named.
        ASSERT_GE(review.costliest.size(), 2U) << seed;
        ASSERT_LE(review.costliest.size(), GameReview::COSTLIEST) << seed;
        const CostlyDecision& first = review.costliest.front();
        EXPECT_EQ(first.turn, 2) << seed;
        EXPECT_EQ(first.side, PlayerType::Player) << seed;  // the Opponent threw first
        EXPECT_EQ(first.chose,
                  DescribeDecision(game.blunder.faces, game.blunder.keepMask, game.blunder.bank));
        // Asks the coach about the same faces and position the blunder was made in, so the advice
        // in the review can be compared word for word.
        const CoachHint hint = coach.Hint(game.blunder.faces, game.blunderAt);
        EXPECT_EQ(first.expert, DescribeDecision(game.blunder.faces, hint.expert.keepMask, hint.expert.bank));
        // The dereference relies on the blunder having come from Options, which holds only
        // decisions the coach gave a chance for.
        EXPECT_NEAR(first.cost,
                    *coach.Cost(game.blunder.faces, game.blunder.keepMask, game.blunder.bank, game.blunderAt),
                    0.005);
        // The list must run from the dearest decision down, and a decision that cost nothing has
        // no place in it.
        for (std::size_t i = 1; i < review.costliest.size(); ++i) {
            EXPECT_LE(review.costliest[i].cost, review.costliest[i - 1].cost);
            EXPECT_GT(review.costliest[i].cost, 0.0);
        }
        // One entry per turn, each side's chance when it began.
        ASSERT_EQ(review.chances.size(), game.record.turns.size());
        EXPECT_EQ(review.chances[0].turn, 1);
        // At 0 to 0 the table gives the chance of the side about to throw, which is the Opponent
        // on turn 1.
        EXPECT_NEAR(review.chances[0].opponent, Table2000()->WinProbability(0, 0), 1e-4);
        for (const TurnChance& chance : review.chances) {
            EXPECT_NEAR(chance.player + chance.opponent, 1.0, 1e-12);
        }
    }
}

TEST(GameReviewTest, TheJsonHoldsTheChancesAndTheCostliestDecisions) {
    GameReview review;
    review.chances = {{1, 0.4204, 0.5796}, {2, 0.5, 0.5}};
    review.costliest = {{2, PlayerType::Opponent, 6.25, "keep 5, bank", "keep 5, throw on"}};
    // Compares the whole text, so the order of the keys and the way numbers are written are fixed
    // as well as the values.
    EXPECT_EQ(review.ToJson().dump(),
              "{\"chances\":[{\"turn\":1,\"player\":0.4204,\"opponent\":0.5796},{\"turn\":2,\"player\":0.5,"
              "\"opponent\":0.5}],\"costliest\":[{\"turn\":2,\"side\":\"opponent\",\"cost\":6.25,\"chose\":"
              "\"keep 5, bank\",\"expert\":\"keep 5, throw on\"}]}");
    // The lowest bit is the first die: 0b0101 has bits 0 and 2 set, which picks the 1 and the
    // second 5 from 1 5 5 3.
    EXPECT_EQ(DescribeDecision({1, 5, 5, 3}, 0b0101, false), "keep 1 5, throw on");
}

}  // namespace
}  // namespace sixdice
