/*
 * Reads the news release from JSON, all of it or nothing, and spreads a block's text over a fixed
 * set of labels, wrapped to their width.
 */
#include "ui/info/NewsBlock.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void NewsBlockManager::Fill(const NewsBlock& block) {
    if (title != nullptr) {
        title->text = block.title;
    }
    if (date != nullptr) {
        date->text = block.date;
    }
    std::vector<std::string> lines;
    if (lettersPerLine > 0) {
        lines = Wrap(block.content, lettersPerLine);
    } else {
        std::istringstream in(block.content);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    }
    // `content` takes the first line, hence the 1: five labels in `moreLines` make room for six
    // lines.
    if (lines.size() > moreLines.size() + 1) {
        Log::Warning("News \"" + block.title + "\" is longer than its " +
                     std::to_string(moreLines.size() + 1) + " lines; the rest is not shown");
    }
    if (content != nullptr) {
        content->text = lines.empty() ? std::string() : lines.front();
    }
    // Labels beyond the last line are emptied, so a refill with shorter news leaves no old text
    // behind.
    for (size_t i = 0; i < moreLines.size(); ++i) {
        moreLines[i]->text = i + 1 < lines.size() ? lines[i + 1] : std::string();
    }
}

std::vector<std::string> NewsBlockManager::Wrap(const std::string& content, size_t letters) {
    std::vector<std::string> lines;
    std::istringstream authored(content);
    // The authored breaks stay; a line too long for the width goes on in the next.
    for (std::string paragraph; std::getline(authored, paragraph);) {
        // Reading by words shrinks runs of spaces to one and drops blank lines, which the
        // unwrapped path in Fill keeps.
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            // The 1 is the joining space: at 30 letters, a line of 24 takes a word of 5 but not
            // one of 6. Sizes are in bytes, so a UTF-8 letter outside ASCII counts more than once.
            if (!line.empty() && line.size() + 1 + word.size() > letters) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

NewsRelease LoadNewsRelease() {
    NewsRelease release;
    const std::optional<nlohmann::json> json = AssetFolder::LoadJson("ui/news.json");
    if (!json) {
        return release;
    }
    try {
        release.currentNewsRelease = json->at("currentNewsRelease").get<int>();
        for (const nlohmann::json& block : json->at("blocks")) {
            release.blocks.push_back(std::make_shared<const NewsBlock>(
                block.at("title").get<std::string>(), block.at("date").get<std::string>(),
                block.at("content").get<std::string>()));
        }
    } catch (const nlohmann::json::exception& error) {
        Log::Error(std::string("ui/news.json is not usable news: ") + error.what());
        // A fresh release, because the number and some blocks may already be filled in when a
        // later entry throws.
        return NewsRelease{};
    }
    return release;
}

}  // namespace sixdice
