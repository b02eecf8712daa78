#pragma once
// The framework's standard delimiter texts, built once during static
// initialisation (each union after its parts).

#include <QString>

#include <vector>

namespace vx {

class GDelimiter {
public:
    /// Blank, tab and 31 ASCII punctuation characters (the slash twice).
    static const char* const pDelimASCII;
    /// ".!?"
    static const char* const pDelimASCII_Sentence;
    static const QString sDelimAscii;
    static const QString sDelimAscii_Sentence;
    /// 15 CJK delimiters, one UTF-8 character each.
    static const std::vector<const char*> arDelimChinese;
    static const QString sDelimChinese;
    /// sDelimAscii followed by sDelimChinese.
    static const QString sDelimAll;
    /// ".!?" followed by sDelimChinese.
    static const QString sDelimAll_Sentence;
};

}  // namespace vx
