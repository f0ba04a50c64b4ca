#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/DataAsset.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

// One piece of news: a title, a date and the text, whose lines are split at '\n'.
class NewsBlock : public DataAsset {
public:
    NewsBlock(std::string _title, std::string _date, std::string _content)
        : DataAsset(_title), title(std::move(_title)), date(std::move(_date)), content(std::move(_content)) {}

    std::string title;
    std::string date;
    std::string content;
};

// The labels of one news block on the page. The content's lines after the first go to the labels of
// `moreLines`, as many as there are.
class NewsBlockManager : public Component {
public:
    ui2d::TextLabel* title = nullptr;
    ui2d::TextLabel* date = nullptr;
    ui2d::TextLabel* content = nullptr;
    std::vector<ui2d::TextLabel*> moreLines;
    // Letters that fit a line at the lines' size; longer lines go on in the next, so no line has to be
    // set smaller than the others. 0: the authored lines as they are.
    size_t lettersPerLine = 0;

    void Fill(const NewsBlock& block);
    // The lines of `content`, each longer one broken between words into lines of at most `letters`
    // (a longer word keeps a line of its own).
    static std::vector<std::string> Wrap(const std::string& content, size_t letters);
};

struct NewsRelease {
    int currentNewsRelease = 0;
    // Oldest first.
    std::vector<std::shared_ptr<const NewsBlock>> blocks;
};

// data/ui/news.json; an empty release (number 0, no blocks) with the error logged when it is unusable.
NewsRelease LoadNewsRelease();

}  // namespace sixdice
