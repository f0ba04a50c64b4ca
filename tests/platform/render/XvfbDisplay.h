#pragma once

#include <sys/types.h>
#include <string>

namespace sixdice::render {

// A display for on-screen tests: $DISPLAY when set, otherwise a private Xvfb started here and
// stopped with this object. Why() says what went wrong when there is none.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Available() const { return available_; }
    const std::string& Why() const { return why_; }

private:
    pid_t server_ = -1;
    bool available_ = false;
    std::string why_;
};

}  // namespace sixdice::render
