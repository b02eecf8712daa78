#pragma once
// Names for the tests of the name rule: ordinary names of many scripts,
// which the connection dialog and the server take as they are, and
// impostors, each refused beside the name it imitates, with why.

#include <QString>

#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
/// Shows a text as its UTF-8 in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace vx::test::names {

/// Ordinary names (without group), in NFC as the dialog sends them.
inline const std::vector<QString>& ordinary() {
    static const std::vector<QString> names = {
        QStringLiteral("Zo\u00EB"),         QStringLiteral("Nguy\u1EC5n"),
        QStringLiteral("\u5C71\u7530\u592A\u90CE"),  QStringLiteral("O'Brien"),
        QStringLiteral("Jean-Luc"),         QStringLiteral("\u00C5sa"),
        QStringLiteral("\uAE40\uBBFC\uC900"),        QStringLiteral("\u0395\u03BB\u03AD\u03BD\u03B7"),
        QStringLiteral("\u0414\u043C\u0438\u0442\u0440\u0438\u0439"), QStringLiteral("Bj\u00F6rk_2"),
        QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
    };
    return names;
}

struct Impostor {
    /// The name an owner holds, then the one that imitates it (without group).
    QString owner;
    QString impostor;
    /// Why the impostor is refused, as the end of the server's sentence;
    /// empty for "looks like" the owner's name.
    QString why;
};

/// Each impostor refused beside its owner: by its mix of scripts, by a
/// character no name may hold, or as looking like the owner's name.
inline const std::vector<Impostor>& impostors() {
    const QString mixes = QStringLiteral(
        "mixes the scripts %1 in its name: a group or a name keeps to one script, or to Latin with Han and "
        "Japanese kana, Bopomofo or Hangul");
    const QString greekFirst = mixes.arg("Greek and Latin");
    const QString latinFirst = mixes.arg("Latin and Greek");
    const QString cyrillicFirst = mixes.arg("Cyrillic and Latin");
    const auto unfit = [](const char* character) {
        return QStringLiteral("holds %1, which no name may hold").arg(QLatin1String(character));
    };
    static const std::vector<Impostor> pairs = {
        // A Greek or Cyrillic capital first, drawn like the Latin one.
        {"Kim", QStringLiteral("\u039Aim"), greekFirst},
        {"Nina", QStringLiteral("\u039Dina"), greekFirst},
        {"Max", QStringLiteral("\u039Cax"), greekFirst},
        {"Tom", QStringLiteral("\u03A4om"), greekFirst},
        {"Ella", QStringLiteral("\u0395lla"), greekFirst},
        {"Mia", QStringLiteral("\u041Cia"), cyrillicFirst},
        {"Harry", QStringLiteral("\u041Darry"), cyrillicFirst},
        {"Paul", QStringLiteral("\u0420aul"), cyrillicFirst},
        {"alice", QStringLiteral("\u0430lice"), cyrillicFirst},
        {"bob", QStringLiteral("b\u03BFb"), latinFirst},
        // Of one script, and alike as they are.
        {"BOB", QStringLiteral("\u0392\u039F\u0392"), {}},
        {"BOB", QStringLiteral("\u0412\u041E\u0412"), {}},
        {"HEX", QStringLiteral("\u041D\u0415\u0425"), {}},
        {"Ian", "lan", {}},
        {"AI", "Al", {}},
        {"ALI", QStringLiteral("AL\u0130"), {}},
        {"alice", QStringLiteral("al\u0131\u0307ce"), {}},
        {"mary", "rnary", {}},
        // Alike once case-folded.
        {"alice", "Alice", {}},
        {"alice", "ALICE", {}},
        {"strasse", QStringLiteral("stra\u00DFe"), {}},
        {"Zo\u00EB", QStringLiteral("ZO\u00CB"), {}},
        // Small letters of one other script.
        {"opa", QStringLiteral("\u03BF\u03C1\u03B1"), {}},
        {"cop", QStringLiteral("\u0441\u043E\u0440"), {}},
        {"hou", QStringLiteral("\u0570\u0585\u057D"), {}},
        // Characters outside the profile: blank-looking, compatibility
        // forms, ligatures, mathematical letters.
        {QStringLiteral("D\u017E"), QStringLiteral("\u01C5"),
         unfit("U+01C5 LATIN CAPITAL LETTER D WITH SMALL LETTER Z WITH CARON")},
        {"alice", QStringLiteral("alice\u2800"), unfit("U+2800 BRAILLE PATTERN BLANK")},
        {"alice", QStringLiteral("alice\U0001D159"), unfit("U+1D159 MUSICAL SYMBOL NULL NOTEHEAD")},
        {"alice", QStringLiteral("alice\U00016FE4"), unfit("U+16FE4 KHITAN SMALL SCRIPT FILLER")},
        {"alice", QStringLiteral("alice\uFFFC"), unfit("U+FFFC OBJECT REPLACEMENT CHARACTER")},
        {"alice", QStringLiteral("\uFF41lice"), unfit("U+FF41 FULLWIDTH LATIN SMALL LETTER A")},
        {"alice", QStringLiteral("\U0001D41Alice"), unfit("U+1D41A MATHEMATICAL BOLD SMALL A")},
        {"office", QStringLiteral("o\uFB03ce"), unfit("U+FB03 LATIN SMALL LIGATURE FFI")},
    };
    return pairs;
}

}  // namespace vx::test::names
