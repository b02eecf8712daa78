#pragma once
// A C-style argument vector for tests, owning its texts; the program name
// "prog" stands in front of the given arguments.

#include <string>
#include <vector>

namespace vx::test {

class Argv {
public:
    explicit Argv(std::vector<std::string> arguments) : texts(std::move(arguments)) {
        texts.insert(texts.begin(), "prog");
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
    }
    Argv(const Argv&) = delete;
    Argv& operator=(const Argv&) = delete;

    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return pointers.data(); }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

}  // namespace vx::test
