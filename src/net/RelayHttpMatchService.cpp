/*
 * Turns match requests into JSON posts to the relay and its replies into typed results. Each
 * public request builds a body and passes Post a handler; _Post awaits the answer as a task,
 * reduces it to success, text and JSON, and the handler converts that for the caller's callback.
 * StartService must come first, since Post refuses to send while the service is stopped. Creating
 * a match stores its host token, which SetMatchAttributes and DestroyMatch look up by network id,
 * so both work only for matches created through this object.
 */
#include "net/RelayHttpMatchService.h"

#include <charconv>

#include "net/ReplyFields.h"
#include "platform/core/Log.h"
#include "platform/services/HttpClient.h"

namespace sixdice {

namespace {

// Ids travel as decimal strings, because many JSON readers hold numbers as doubles and lose digits
// above 2^53. A bare JSON number is therefore refused, even one that would fit.
std::optional<std::uint64_t> ParseNetworkId(const nlohmann::json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string text = value.get<std::string>();
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text has to be the number: "42" gives 42, while "42x" stops at the x, "-1" has no
    // unsigned reading and 18446744073709551616 is one past the largest id, so all three are
    // refused.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

std::optional<MatchInfo> ReadRelayMatchInfo(const nlohmann::json& reply, int domain) {
    // Indexing a const JSON object with a missing key is undefined, so contains has to be asked
    // first, here and for the fields below.
    const std::optional<std::uint64_t> id =
        reply.contains("networkId") ? ParseNetworkId(reply["networkId"]) : std::nullopt;
    // Types are checked up front because get throws on a mismatch. A port sent as "7777" or 7777.0
    // is not an integer and makes the whole reply unusable.
    if (!id || !reply.contains("address") || !reply["address"].is_string() || !reply.contains("port") ||
        !reply["port"].is_number_integer() || !reply.contains("token") || !reply["token"].is_string()) {
        return std::nullopt;
    }
    int port = 0;
    try {
        // The bounds are those of a usable port and match the 16-bit cast below, where a bare
        // 70000 would turn into 4464.
        port = ReplyInt(reply, "port", 0, 1, 65535);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    MatchInfo info;
    info.networkId = *id;
    // The domain comes from the caller's request; the reply's own, if it has one, is not read.
    info.domain = domain;
    info.endpoint.address = reply["address"].get<std::string>();
    info.endpoint.port = static_cast<std::uint16_t>(port);
    info.endpoint.token = reply["token"].get<std::string>();
    return info;
}

std::optional<std::vector<MatchInfoSnapshot>> ReadRelayMatchList(const nlohmann::json& reply) {
    // A missing list and an empty one differ: no array gives nothing, which ListMatches reports as
    // a failure, while an empty array gives an empty vector and counts as success.
    if (!reply.contains("matches") || !reply["matches"].is_array()) {
        return std::nullopt;
    }
    std::vector<MatchInfoSnapshot> matches;
    for (const nlohmann::json& entry : reply["matches"]) {
        const std::optional<std::uint64_t> id = entry.is_object() && entry.contains("networkId")
                                                    ? ParseNetworkId(entry["networkId"])
                                                    : std::nullopt;
        if (!id) {
            Log::Error("Skipped a listed relay match without a network id");
            continue;
        }
        MatchInfoSnapshot match;
        match.networkId = *id;
        // A missing name or isPrivate takes its default, but value throws when the field is there
        // with the wrong type. Catching inside the loop costs only that entry and keeps the rest
        // of the list.
        try {
            match.name = entry.value("name", std::string());
            match.currentSize = ReplyInt(entry, "currentSize", 0);
            match.maxSize = ReplyInt(entry, "maxSize", 0);
            match.isPrivate = entry.value("isPrivate", false);
            match.domain = ReplyInt(entry, "domain", 0);
        } catch (const std::exception&) {
            Log::Error("Skipped a listed relay match with a field of the wrong type");
            continue;
        }
        matches.push_back(std::move(match));
    }
    return matches;
}

// The endpoint's token is left out of the text.
std::string MatchInfo::Describe() const {
    return "[networkId " + std::to_string(networkId) + ", domain " + std::to_string(domain) + ", relay " +
           endpoint.address + ":" + std::to_string(endpoint.port) + "]";
}

void RelayHttpMatchService::StartService() {
    running_ = true;
}

// Requests still waiting end with their tasks, so their callbacks never run and a caller must not
// count on hearing back after a stop. hostTokens_ is kept, so a match created before the stop can
// still be unlisted or destroyed after a restart.
void RelayHttpMatchService::StopService() {
    running_ = false;
    StopAllTasks();
}

void RelayHttpMatchService::Post(const std::string& path, const nlohmann::json& body, ReplyHandler handler) {
    // Nothing is sent and the handler does not run; the log line is the only sign.
    if (!running_) {
        Log::Error("The relay match service is not started; " + path + " not sent");
        return;
    }
    StartTask(_Post(path, body.dump(), std::move(handler)), "RelayPost");
}

// Path, body and handler are taken by value because the coroutine outlives the call that started
// it; references would dangle once it resumes after the wait.
FrameTask RelayHttpMatchService::_Post(std::string path, std::string body, ReplyHandler handler) {
    if (!root) {
        handler(false, "no relay address is configured", {});
        co_return;
    }
    const HttpRequestPtr request =
        HttpClient::Current().PostJson(root->Append(path).ToString(), std::move(body));
    co_await WaitFor(*request);
    const std::optional<nlohmann::json> reply = ReadJsonReply(*request, "Relay " + path);
    // Only a network error gets the UNREACHABLE prefix, which lets a caller tell an unreachable
    // relay from one whose answer could not be read. The JSON passed on is empty in both cases, so
    // handlers read it only on success.
    if (!reply) {
        handler(false,
                request->IsNetworkError() ? std::string(UNREACHABLE) + request->Error()
                                          : "the relay's reply was not understood",
                {});
        co_return;
    }
    // Success takes a boolean true and status 200 together: true with status 500 is a failure, and
    // so is the string "true" with status 200.
    const bool success = reply->contains("success") && (*reply)["success"].is_boolean() &&
                         (*reply)["success"].get<bool>() && request->ResponseCode() == 200;
    // The text is read for refusals too, so the relay's reason reaches the callback; a missing one
    // becomes an empty string.
    const std::string text = reply->contains("text") && (*reply)["text"].is_string()
                                 ? (*reply)["text"].get<std::string>()
                                 : std::string();
    handler(success, text, *reply);
}

void RelayHttpMatchService::CreateMatch(const CreateMatchRequest& request, MatchCallback callback) {
    const nlohmann::json body = {{"name", request.name},
                                 {"size", request.size},
                                 {"advertise", request.advertise},
                                 {"password", request.password},
                                 {"publicAddress", request.publicAddress},
                                 {"privateAddress", request.privateAddress},
                                 {"eloScore", request.eloScore},
                                 {"domain", request.domain}};
    // The request is only a reference and may be gone when the answer arrives, so its domain is
    // copied into the handler.
    Post("match/create", body,
         [this, callback, domain = request.domain](bool success, const std::string& text,
                                                   const nlohmann::json& reply) {
             std::optional<MatchInfo> info = success ? ReadRelayMatchInfo(reply, domain) : std::nullopt;
             // A success without a readable match is turned into a failure, so a callback that
             // gets true also gets a real match.
             if (success && !info) {
                 callback(false, "the relay's create reply lacks the match", {});
                 return;
             }
             if (info) {
                 // Stored before the callback runs, so the callback can already unlist or destroy
                 // the new match.
                 hostTokens_[info->networkId] = info->endpoint.token;
             }
             // On failure the callback gets a default MatchInfo, which means nothing unless
             // success is true.
             callback(success, text, info.value_or(MatchInfo{}));
         });
}

void RelayHttpMatchService::ListMatches(const ListMatchesRequest& request, ListCallback callback) {
    const nlohmann::json body = {{"page", request.page},
                                 {"pageSize", request.pageSize},
                                 {"nameFilter", request.nameFilter},
                                 {"filterOutPrivate", request.filterOutPrivate},
                                 {"eloScore", request.eloScore},
                                 {"domain", request.domain}};
    Post("match/list", body, [callback](bool success, const std::string& text, const nlohmann::json& reply) {
        std::optional<std::vector<MatchInfoSnapshot>> matches;
        if (success) {
            matches = ReadRelayMatchList(reply);
            if (!matches) {
                callback(false, "the relay's list reply has no matches", {});
                return;
            }
        }
        // A failure also arrives with an empty list, so callers need the success flag to tell it
        // from a search that found no matches.
        callback(success, text, matches.value_or(std::vector<MatchInfoSnapshot>{}));
    });
}

// Works as CreateMatch does, except that the token in the reply is not put in hostTokens_: the
// joining side cannot unlist or destroy the match.
void RelayHttpMatchService::JoinMatch(const JoinMatchRequest& request, MatchCallback callback) {
    const nlohmann::json body = {{"networkId", std::to_string(request.networkId)},
                                 {"password", request.password},
                                 {"publicAddress", request.publicAddress},
                                 {"privateAddress", request.privateAddress},
                                 {"eloScore", request.eloScore},
                                 {"domain", request.domain}};
    Post("match/join", body,
         [callback, domain = request.domain](bool success, const std::string& text,
                                             const nlohmann::json& reply) {
             std::optional<MatchInfo> info = success ? ReadRelayMatchInfo(reply, domain) : std::nullopt;
             if (success && !info) {
                 callback(false, "the relay's join reply lacks the match", {});
                 return;
             }
             callback(success, text, info.value_or(MatchInfo{}));
         });
}

void RelayHttpMatchService::SetMatchAttributes(std::uint64_t networkId, bool isListed, int requestDomain,
                                               MatchAttributesCallback callback) {
    const auto token = hostTokens_.find(networkId);
    if (token == hostTokens_.end()) {
        // Answered on the spot, before this method returns and without asking the relay, so the
        // callback must be ready to run inside the call.
        callback(false, "match " + std::to_string(networkId) + " was not created here");
        return;
    }
    const nlohmann::json body = {{"networkId", std::to_string(networkId)},
                                 {"token", token->second},
                                 {"isListed", isListed},
                                 {"domain", requestDomain}};
    Post("match/attributes", body,
         [callback, networkId](bool success, const std::string& text, const nlohmann::json&) {
             // On success the relay's text is replaced by the match's id, such as "match 42"; on
             // failure its reason is passed on.
             callback(success, success ? "match " + std::to_string(networkId) : text);
         });
}

void RelayHttpMatchService::DestroyMatch(std::uint64_t networkId, int requestDomain,
                                         MatchAttributesCallback callback) {
    const auto token = hostTokens_.find(networkId);
    if (token == hostTokens_.end()) {
        callback(false, "match " + std::to_string(networkId) + " was not created here");
        return;
    }
    const nlohmann::json body = {
        {"networkId", std::to_string(networkId)}, {"token", token->second}, {"domain", requestDomain}};
    // The body already holds a copy of the token, so the entry can go now; erasing it earlier
    // would leave the iterator dangling. From here on a second destroy, or a change of attributes,
    // for the same id is answered as not created here.
    hostTokens_.erase(token);
    Post("match/destroy", body, [callback](bool success, const std::string& text, const nlohmann::json&) {
        callback(success, text);
    });
}

}  // namespace sixdice
