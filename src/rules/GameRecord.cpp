/*
 * Writes a game as lines of text and reads it back, refusing whatever is damaged or breaks the
 * rules. ToText ends the text with a checksum over everything before it. FromText checks that
 * first, then parses the header, options, optional seed and turns in that fixed order, and last
 * hands the record to RecordReplay::Run. Run plays the turns through with the scoring engine, so a
 * record that FromText returns has passed both the format and the rules. Run also calls optional
 * hooks, which let other code follow a game turn by turn.
 */
#include "rules/GameRecord.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/core/Log.h"
#include "rules/ThrowScore.h"

namespace sixdice {

namespace {

constexpr int DICE = 6;
constexpr int MAX_WINNING_SCORE = 1000000;
// Bounds how many turns a text can make the parser store.
constexpr std::size_t MAX_TURNS = 100000;

// 64-bit FNV-1a. The cast to unsigned char keeps bytes above 127 from being sign-extended where
// char is signed, which would change the hash between platforms.
std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// Sixteen digits plus the terminator. Leading zeros are kept, so 1 becomes "0000000000000001" and
// FromText can compare checksums as plain text.
std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

int SideIndex(PlayerType side) {
    return side == PlayerType::Opponent ? 1 : 0;
}

PlayerType Other(PlayerType side) {
    return side == PlayerType::Opponent ? PlayerType::Player : PlayerType::Opponent;
}

// Succeeds only when the whole text is one number that fits T: "12x", an empty text, a leading
// space or plus sign, and an overflowing value all fail.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end;
}

// Runs of spaces give no empty words. The words are views into `line`, so its text must outlive
// them.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

// "315246:1t" keeps a 1 of 3 1 5 2 4 6 and throws on; "22346" busts.
std::optional<RecordedThrow> ParseThrow(std::string_view word) {
    RecordedThrow thrown;
    const std::size_t colon = word.find(':');
    // Without a colon the count is npos, which makes substr return the whole word.
    const std::string_view faces = word.substr(0, colon);
    if (faces.empty() || faces.size() > static_cast<std::size_t>(DICE)) {
        return std::nullopt;
    }
    for (const char c : faces) {
        if (c < '1' || c > '6') {
            return std::nullopt;
        }
        thrown.faces.push_back(c - '0');
    }
    if (colon == std::string_view::npos) {
        return thrown;
    }
    std::string_view keep = word.substr(colon + 1);
    // At least one kept face must come before the closing letter; a bust is written without a
    // colon, not with an empty keep.
    if (keep.size() < 2 || (keep.back() != 't' && keep.back() != 'b')) {
        return std::nullopt;
    }
    thrown.bank = keep.back() == 'b';
    keep.remove_suffix(1);
    for (const char c : keep) {
        bool found = false;
        // Each kept face claims the first unclaimed die showing it. For "3151:1t" that is the
        // second die, mask 0b0010; a third 1 in the keep would find no die and refuse the throw.
        for (std::size_t i = 0; i < thrown.faces.size() && !found; ++i) {
            if ((thrown.keepMask & (1U << i)) == 0 && thrown.faces[i] == c - '0') {
                thrown.keepMask |= 1U << i;
                found = true;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    return thrown;
}

// Writes kept faces in throw order, without saying which of several equal dice was kept. Faces 1 5
// 1 with mask 0b100 become "151:1t", which ParseThrow reads back as mask 0b001.
std::string ThrowText(const RecordedThrow& thrown) {
    std::string text;
    for (const int face : thrown.faces) {
        text += static_cast<char>('0' + face);
    }
    if (thrown.keepMask == 0) {
        return text;
    }
    text += ':';
    for (std::size_t i = 0; i < thrown.faces.size(); ++i) {
        if ((thrown.keepMask & (1U << i)) != 0) {
            text += static_cast<char>('0' + thrown.faces[i]);
        }
    }
    text += thrown.bank ? 'b' : 't';
    return text;
}

// Logs the reason and returns nothing, so that FromText can refuse in a single return statement.
std::optional<GameRecord> Refuse(const std::string& why) {
    Log::Error("Refusing a game record: " + why);
    return std::nullopt;
}

}  // namespace

// Packs the kept faces to the front of the array and scores just those, so the unused zeros never
// reach the scoring engine.
int RecordedThrow::KeepPoints() const {
    std::array<int, DICE> kept{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < faces.size() && i < kept.size(); ++i) {
        if ((keepMask & (1U << i)) != 0) {
            kept[count++] = faces[i];
        }
    }
    return ThrowScore::OfFaces(std::span<const int>(kept.data(), count)).allSelectedScore;
}

// Keeping two of three dice leaves one; keeping all three brings back the full six.
int RecordedThrow::DiceLeft() const {
    const int left = static_cast<int>(faces.size()) - std::popcount(keepMask);
    return left <= 0 ? DICE : left;
}

// Leaves the seed and the turns for the caller to fill in.
GameRecord GameRecord::ForGame(const GameOptions& options, PlayerType firstPlayer) {
    GameRecord record;
    record.gameType = options.gameType;
    record.winningScore = options.winningScore;
    record.pointsToStart = options.pointsToStart;
    record.komi = options.komi;
    record.againstAI = options.againstAI;
    record.difficulty = options.difficulty;
    record.firstPlayer = firstPlayer;
    return record;
}

// The head start is worked out from the options each time and not stored as points, so a replay
// arrives at the same value.
int GameRecord::StartBanked(PlayerType side) const {
    return komi == 1 && side != firstPlayer ? GameOptions::GetKomi(winningScore) : 0;
}

// Moves each kept die to the first free die with the same face, so keeps that differ only in which
// equal die was taken get the same mask. With faces 5 1 5, mask 0b100 becomes 0b001. The number of
// kept dice stays the same.
unsigned GameRecord::CanonicalKeep(const std::vector<int>& faces, unsigned keepMask) {
    unsigned canonical = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if ((keepMask & (1U << i)) == 0) {
            continue;
        }
        for (std::size_t j = 0; j < faces.size(); ++j) {
            if ((canonical & (1U << j)) == 0 && faces[j] == faces[i]) {
                canonical |= 1U << j;
                break;
            }
        }
    }
    return canonical;
}

std::string GameRecord::ToText() const {
    std::ostringstream out;
    out << HEADER << '\n';
    // FromText expects these options by position as well as by name, so the order here must match
    // its KEYS.
    out << "options type=" << static_cast<int>(gameType) << " win=" << winningScore
        << " start=" << pointsToStart << " komi=" << komi << " ai=" << (againstAI ? 1 : 0)
        << " level=" << static_cast<int>(difficulty) << " first=" << SideIndex(firstPlayer) << '\n';
    if (seed) {
        out << "seed " << *seed << '\n';
    }
    for (const RecordedTurn& turn : turns) {
        out << "turn " << SideIndex(turn.side);
        for (const RecordedThrow& thrown : turn.throws) {
            out << ' ' << ThrowText(thrown);
        }
        out << '\n';
    }
    // The hash covers the body with its last newline, the same bytes FromText cuts out before
    // checking.
    std::string text = out.str();
    return text + "check " + Hex(Fnv1a(text)) + '\n';
}

std::optional<GameRecord> GameRecord::FromText(std::string_view text) {
    if (text.empty() || text.back() != '\n') {
        return Refuse("it is cut short");
    }
    // Searches from the end, since the checksum is the last line.
    const std::size_t checkAt = text.rfind("\ncheck ");
    if (checkAt == std::string_view::npos) {
        return Refuse("it has no checksum");
    }
    const std::string_view body = text.substr(0, checkAt + 1);
    // Skips the seven characters of "\ncheck " and drops the final newline. With checkAt at 100
    // and a size of 124, that leaves 124 - 100 - 8 = 16 digits. The size cannot go below zero,
    // because the text ends in a newline and the marker in a space.
    const std::string_view check = text.substr(checkAt + 7, text.size() - checkAt - 8);
    if (check != Hex(Fnv1a(body))) {
        return Refuse("its checksum does not match: it is damaged");
    }
    std::vector<std::string_view> lines;
    // The body ends with a newline, so each find succeeds and no unfinished line is left over.
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = body.find('\n', at);
        lines.push_back(body.substr(at, end - at));
        at = end + 1;
    }
    if (lines.empty() || lines[0] != HEADER) {
        return Refuse("it is not a game record of this version");
    }
    GameRecord record;
    std::size_t line = 1;
    if (line >= lines.size()) {
        return Refuse("it has no options");
    }
    const std::vector<std::string_view> options = Words(lines[line++]);
    if (options.size() != 8 || options[0] != "options") {
        return Refuse("its options line is malformed");
    }
    int values[7] = {};
    constexpr std::string_view KEYS[7] = {"type=", "win=", "start=", "komi=", "ai=", "level=", "first="};
    for (std::size_t i = 0; i < 7; ++i) {
        if (!options[i + 1].starts_with(KEYS[i]) ||
            !ParseNumber(options[i + 1].substr(KEYS[i].size()), values[i])) {
            return Refuse("its option " + std::string(KEYS[i]) + " is malformed");
        }
    }
    // Runs before the casts below, so no enum gets a value outside its range. The komi value,
    // values[3], is left unchecked because StartBanked gives a head start for 1 and none for other
    // numbers.
    if (values[0] < 0 || values[0] > static_cast<int>(GameType::SplitScreen) || values[1] < 1 ||
        values[1] > MAX_WINNING_SCORE || values[2] < 0 || values[2] > MAX_WINNING_SCORE || values[4] < 0 ||
        values[4] > 1 || values[5] < 0 || values[5] > 1 || values[6] < 0 || values[6] > 1) {
        return Refuse("its options are out of range");
    }
    record.gameType = static_cast<GameType>(values[0]);
    record.winningScore = values[1];
    record.pointsToStart = values[2];
    record.komi = values[3];
    record.againstAI = values[4] == 1;
    record.difficulty = static_cast<AIDifficulty>(values[5]);
    record.firstPlayer = values[6] == 1 ? PlayerType::Opponent : PlayerType::Player;
    // The seed is accepted only straight after the options; anywhere later it would be read as a
    // turn and refused.
    if (line < lines.size() && lines[line].starts_with("seed ")) {
        std::uint64_t seed = 0;
        if (!ParseNumber(lines[line].substr(5), seed)) {
            return Refuse("its seed is malformed");
        }
        record.seed = seed;
        ++line;
    }
    for (; line < lines.size(); ++line) {
        const std::vector<std::string_view> words = Words(lines[line]);
        // Three words are the least a turn can have: the keyword, the side and one throw.
        if (words.size() < 3 || words[0] != "turn" || (words[1] != "0" && words[1] != "1") ||
            record.turns.size() >= MAX_TURNS) {
            return Refuse("line " + std::to_string(line + 1) + " is not a turn");
        }
        RecordedTurn turn;
        turn.side = words[1] == "1" ? PlayerType::Opponent : PlayerType::Player;
        for (std::size_t w = 2; w < words.size(); ++w) {
            std::optional<RecordedThrow> thrown = ParseThrow(words[w]);
            if (!thrown) {
                return Refuse("the throw \"" + std::string(words[w]) + "\" on line " +
                              std::to_string(line + 1) + " is malformed");
            }
            turn.throws.push_back(std::move(*thrown));
        }
        record.turns.push_back(std::move(turn));
    }
    // The syntax is fine by now; this replay without hooks checks that the moves themselves are
    // legal.
    if (const std::optional<std::string> fault = RecordReplay{}.Run(record)) {
        return Refuse(*fault);
    }
    return record;
}

// Returns the first fault found, or nothing when the record holds up. Hooks run as the replay
// goes, so a caller may already have received turns and throws when a later fault is returned.
// Index 0 of `banked` is Player and 1 is Opponent, as in SideIndex.
std::optional<std::string> RecordReplay::Run(const GameRecord& record) const {
    std::array<int, 2> banked{record.StartBanked(PlayerType::Player),
                              record.StartBanked(PlayerType::Opponent)};
    PlayerType side = record.firstPlayer;
    for (std::size_t t = 0; t < record.turns.size(); ++t) {
        const RecordedTurn& turn = record.turns[t];
        const int number = static_cast<int>(t) + 1;
        const std::string where = "turn " + std::to_string(number);
        // Checked at the start of each turn, so the bank that reaches the winning score must be in
        // the last turn.
        if (banked[0] >= record.winningScore || banked[1] >= record.winningScore) {
            return where + " follows the end of the game";
        }
        if (turn.side != side) {
            return where + " is played by the side that is not on turn";
        }
        if (turn.throws.empty()) {
            return where + " has no throw";
        }
        const int own = SideIndex(side);
        if (onTurn) {
            onTurn(number, side, banked[static_cast<std::size_t>(own)],
                   banked[static_cast<std::size_t>(1 - own)]);
        }
        int dice = DICE;
        int turnPoints = 0;
        bool ended = false;
        for (std::size_t i = 0; i < turn.throws.size(); ++i) {
            const RecordedThrow& thrown = turn.throws[i];
            const std::string at = where + ", throw " + std::to_string(i + 1);
            if (ended) {
                return at + " follows the end of its turn";
            }
            // The second test refuses a mask with bits beyond the dice thrown. It runs only once
            // the count equals `dice`, at most six, which keeps the shift in range.
            if (static_cast<int>(thrown.faces.size()) != dice ||
                thrown.keepMask >= (1U << thrown.faces.size())) {
                return at + " throws " + std::to_string(thrown.faces.size()) + " dice, not " +
                       std::to_string(dice);
            }
            // An empty keep stands for a bust, which is legal only when nothing in the throw
            // scores.
            const bool scores = ThrowScore::OfFaces(thrown.faces).potentialScore > 0;
            if (thrown.keepMask == 0 && scores) {
                return at + " scores but keeps nothing";
            }
            const int points = thrown.KeepPoints();
            if (thrown.keepMask != 0 && points <= 0) {
                return at + " keeps dice that do not score";
            }
            // Points banked earlier count towards the start limit. With a limit of 500, 300 turn
            // points plus 100 now is refused at 0 banked but allowed at 100.
            const int total = banked[static_cast<std::size_t>(own)] + turnPoints + points;
            if (thrown.bank && total < record.pointsToStart) {
                return at + " banks before the points to start";
            }
            if (onThrow) {
                // The hook gets the turn points from before this throw, and a pointer into the
                // record that is good only while the record lives.
                onThrow({number, side, banked[static_cast<std::size_t>(own)],
                         banked[static_cast<std::size_t>(1 - own)], turnPoints, &thrown});
            }
            // A bust loses the points of this turn and leaves the banked ones alone.
            if (thrown.keepMask == 0) {
                ended = true;
                turnPoints = 0;
            } else if (thrown.bank) {
                ended = true;
                banked[static_cast<std::size_t>(own)] = total;
            } else {
                turnPoints += points;
                dice = thrown.DiceLeft();
            }
        }
        // Only the last turn may be left open, so a game broken off in the middle of a turn can
        // still be recorded.
        if (!ended && t + 1 != record.turns.size()) {
            return where + " stops before it banks or busts";
        }
        side = Other(side);
    }
    return std::nullopt;
}

}  // namespace sixdice
