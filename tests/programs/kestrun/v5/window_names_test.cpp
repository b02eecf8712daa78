// Names and their bounds: the connection dialog's fields keep to what a
// server takes in a name, typed, pasted or prefilled; a name of any length
// from a peer shows and logs cut, on one line; one at the bound is logged
// whole, and the dialog's waiting page shows it within the game window.

#include "window_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/NameBounds.h"
#include "kestrun/v5/NameValidator.h"
#include "support/NameSamples.h"
#include "support/test_env.h"
#include "vx/net/NameRule.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <string>

using namespace kestrun::v5;
using kestrun::v5::test::WindowTest;
using vx::log::LEVEL_INFO;
using vx::test::wait_until;

TEST(NameValidatorTest, KeepsWhatAServerTakesInAName) {
    // Outside the Basic Multilingual Plane: two UTF-16 units each.
    const QString wide = QStringLiteral("\U00020000");
    const struct {
        const char* what;
        QString text;
        QString kept;
    } cases[] = {
        {"letters of any script, digits, '_' and '-'", QStringLiteral("Zo\u00EB_\u5F20-1"),
         QStringLiteral("Zo\u00EB_\u5F20-1")},
        {"separators of the member list and of group:name", "a,b:c", "abc"},
        {"blank, tab and line break", "a b\tc\n", "abc"},
        {"no-break and em space", QStringLiteral("a\u00A0b\u2003c"), "abc"},
        {"zero-width space and bidi override", QStringLiteral("a\u200Bb\u202Ec"), "abc"},
        {"variation selector and Hangul filler", QStringLiteral("a\uFE0Fb\u3164c"), "abc"},
        {"blank-looking symbols", QStringLiteral("a\u2800b\U0001D159c\U00016FE4d\uFFFC"), "abcd"},
        {"emoji, fullwidth and ligature", QStringLiteral("a\U0001F600b\uFF41c\uFB03"), "abc"},
        {"private use and non-character", QStringLiteral("a\uE000b\uFFFFc"), "abc"},
        {"unassigned", QString("a") + QChar(0x0378) + "b", "ab"},
        {"a lone surrogate half", QString("a") + QChar(0xD800) + "b" + QChar(0xDC00), "ab"},
        {"decomposed, put in NFC", QStringLiteral("e\u0301"), QStringLiteral("\u00E9")},
        {"a refused character between letter and mark", QStringLiteral("e \u0301"), QStringLiteral("\u00E9")},
        {"cut to the bound", QString(namePartMax + 1, u'x'), QString(namePartMax, u'x')},
        {"the bound counts characters, not units", wide.repeated(namePartMax + 1), wide.repeated(namePartMax)},
        {"empty", "", ""},
    };
    const NameValidator validator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(NameValidator::kept_name(c.text) == c.kept);
        QString input = c.text;
        int pos = static_cast<int>(input.size());
        EXPECT_EQ(validator.validate(input, pos), c.kept.isEmpty() ? QValidator::Intermediate : QValidator::Acceptable);
        EXPECT_TRUE(input == c.kept);
        EXPECT_EQ(pos, c.kept.size());
    }
}

TEST(NameValidatorTest, OrdinaryNamesPassUnchangedAndADecomposedOneComposed) {
    for (const QString& name : vx::test::names::ordinary()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(NameValidator::kept_name(name) == name);
    }
    EXPECT_TRUE(NameValidator::kept_name(QStringLiteral("Zoe\u0308")) == QStringLiteral("Zo\u00EB"));
}

TEST(NameValidatorTest, DropsACharacterExactlyWhenTheServerRefusesANameForHoldingIt) {
    // Every code point, each alone as a name: the dialog keeps it exactly
    // when the server's rule takes the name. A lone surrogate is one unit.
    int differing = 0;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        const QString character = codePoint > 0xFFFF ? QString::fromUcs4(&codePoint, 1)
                                                     : QString(QChar(static_cast<char16_t>(codePoint)));
        const bool kept = !NameValidator::kept_name(character).isEmpty();
        const bool taken = vx::net::name_rule::refusal("g1:" + character).isEmpty();
        if (kept != taken && ++differing <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(codePoint) << " kept " << kept << ", taken "
                          << taken;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(WindowTest, TheDialogsNameFieldsTakeNoMoreThanAServerDoes) {
    window->post_after_ini("g1:" + QString(100, u'b'), "pw", "localhost", false);
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    DialogConnection& dialog = *window->diaConn;
    // Prefilled from the command line.
    EXPECT_EQ(dialog.get_user(), QString(namePartMax, u'b'));

    // Typed: a refused key leaves the text and the cursor as they were.
    dialog.editUser->clear();
    QTest::keyClicks(dialog.editUser, "al ice,:");
    EXPECT_EQ(dialog.get_user(), "alice");
    dialog.editUser->setCursorPosition(2);
    QTest::keyClick(dialog.editUser, Qt::Key_Space);
    QTest::keyClicks(dialog.editUser, "X");
    EXPECT_EQ(dialog.get_user(), "alXice");
    QTest::keyClicks(dialog.editUser, QString(namePartMax, u'y'));
    EXPECT_EQ(dialog.get_user().size(), namePartMax);

    // Pasted: what is left of it, in NFC.
    QApplication::clipboard()->setText(QStringLiteral("g 2,\u00A0:Zoe\u0308"));
    dialog.editGroup->selectAll();
    dialog.editGroup->paste();
    EXPECT_EQ(dialog.get_group(), QStringLiteral("g2Zo\u00EB"));
    dialog.editUser->setText(QStringLiteral("Bj\u00F6rn"));
    EXPECT_EQ(dialog.get_full_group_user(), QStringLiteral("g2Zo\u00EB:Bj\u00F6rn"));
}

TEST_F(WindowTest, AMillionCharacterNameFromAPeerShowsAndLogsCutOnOneLine) {
    // A line break and a blank, which another server might let through, to
    // show that the name stays on one line.
    const QString huge = "g1:bob\nWARN forged line " + QString(1'000'000, u'x');
    const QString shownPure = shown_name(QStringView(huge).mid(3));
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    window->on_object(welcome("g1:alice", "g1:alice"));
    log.clear();

    window->on_object(chat("join", huge));
    ASSERT_TRUE(window->opponent.name == huge);
    const QString& right = field().text_over(vx::math::ORIENT2D::RIGHT);
    EXPECT_TRUE(right == shownPure + ":0");
    EXPECT_LE(right.size(), shownNameMax + 2);
    EXPECT_FALSE(right.contains(u'\n'));
    EXPECT_TRUE(log.contains(LEVEL_INFO, "me: {g1:alice, LEFT, countPoints:0}, opponent{" +
                                             shown_name(huge).toStdString() + ", RIGHT, countPoints:0}"));
    for (const std::string& line : log.texts()) {
        EXPECT_LE(line.size(), static_cast<size_t>(Window::receivedShownMax + 200)) << line.substr(0, 80);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line.substr(0, 80);
    }
}

TEST_F(WindowTest, AWelcomeWithAMillionCharacterNameShowsItCut) {
    const QString other = "g1:" + QString(1'000'000, u'y');
    window->user = "g1:" + QString(1'000'000, u'a');
    field().set_state_CONNECTED1(true);
    window->on_object(welcome(window->user, window->user + ", " + other));
    ASSERT_TRUE(window->opponent.name == other);
    EXPECT_TRUE(field().text_over(vx::math::ORIENT2D::LEFT) == shown_name(QString(1'000'000, u'a')) + ":0");
    EXPECT_TRUE(field().text_over(vx::math::ORIENT2D::RIGHT) == shown_name(QString(1'000'000, u'y')) + ":0");
    EXPECT_TRUE(log.contains(LEVEL_INFO, "me: {" + shown_name(window->user).toStdString() +
                                             ", LEFT, countPoints:0}, opponent{" + shown_name(other).toStdString() +
                                             ", RIGHT, countPoints:0}"));

    // Alone in the group, the invitation names the player cut.
    window->on_object(chat("bye", other));
    window->on_start_stop();
    ASSERT_EQ(window->panStacked->current_stacked_widget(), window->panInvitation);
    const QString invitation = window->labelInvitation->text();
    EXPECT_TRUE(invitation.startsWith("Hello '" + shown_name(QString(1'000'000, u'a')) + "'  !"));
    EXPECT_LT(invitation.size(), 3 * shownNameMax + 1000);
}

// Behind a match of two million-character names and five more who wait, a
// member's pages name the first few of them cut, count the rest, and stay
// short: the same words on the waiting page and the invitation.
TEST_F(WindowTest, AQueueOfMillionCharacterNamesShowsCutAndCounted) {
    QStringList ahead;
    for (const QChar letter : QStringLiteral("pqrstuv")) {
        ahead << "g1:" + QString(1'000'000, letter);
    }
    window->post_after_ini("g1:zoe", "pw-zoe", "localhost", false);
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    field().set_state_CONNECTED1(true);
    window->on_object(welcome("g1:zoe", ahead.join(", ") + ", g1:zoe"));
    ASSERT_TRUE(window->flagLoggedIn);
    EXPECT_TRUE(window->opponent.name.isEmpty());

    const auto quoted = [](char16_t letter) { return "'" + shown_name(QString(1'000'000, QChar(letter))) + "'"; };
    const QString place = quoted(u'p') + " and " + quoted(u'q') + " are playing each other in your group.\n" +
                          quoted(u'r') + ", " + quoted(u's') + ", " + quoted(u't') +
                          " and 2 more wait before you.\nEach time a player leaves, the first who waits plays.";
    const QString page = QString(window->diaConn->labelWaiting->text()).remove(QChar(0x200B));
    EXPECT_TRUE(page.contains(place));
    EXPECT_LT(page.size(), 5 * shownNameMax + 1000);
    window->diaConn->close_programmatic();
    ASSERT_TRUE(wait_until([&] { return !window->diaConn; }));

    window->on_start_stop();
    ASSERT_EQ(window->panStacked->current_stacked_widget(), window->panInvitation);
    EXPECT_TRUE(window->labelInvitation->text().contains(place));
    EXPECT_LT(window->labelInvitation->text().size(), 5 * shownNameMax + 1000);
}

TEST_F(WindowTest, ANameAtTheBoundIsLoggedWholeAndTheWaitingPageFitsTheWindow) {
    // Of the widest letters.
    const QString group = QString("MW").repeated(namePartMax / 2);
    const QString name = QString("WM").repeated(namePartMax / 2);
    const QString user = group + ":" + name;
    ASSERT_EQ(user.size(), 2 * namePartMax + 1);
    window->post_after_ini(user, "pw-long", "localhost", false);
    field().set_state_CONNECTED1(true);
    pair_with(user, group + ":xena");
    // The field holds the whole name; only its drawing shortens it.
    EXPECT_TRUE(field().text_over(vx::math::ORIENT2D::LEFT) == name + ":0");
    EXPECT_TRUE(log.contains(LEVEL_INFO, "me: {" + user.toStdString() + ", LEFT, countPoints:0}, opponent{" +
                                             group.toStdString() + ":xena, RIGHT, countPoints:0}"));

    field().set_state_CONNECTED1(false);
    field().set_state_CONNECTED2(false);
    for (const int width : {800, 400}) {
        SCOPED_TRACE("window width " + std::to_string(width));
        window->resize(width, 600);
        window->on_dialog_connect();
        ASSERT_TRUE(window->diaConn);
        DialogConnection& dialog = *window->diaConn;
        dialog.open_waiting_page();
        QApplication::processEvents();
        EXPECT_LE(dialog.frameGeometry().width(), window->frameGeometry().width());
        // Every line of the page shows, the names whole.
        const vx::qt::GLabel& page = *dialog.labelWaiting;
        EXPECT_GE(page.height(), page.heightForWidth(page.width()));
        EXPECT_LE(page.geometry().right(), dialog.width());
        const QString shown = QString(page.text()).remove(QChar(0x200B));
        EXPECT_TRUE(shown.contains("Hello " + name + "!"));
        EXPECT_TRUE(shown.contains("  group: " + group + "\n"));
        dialog.close_programmatic();
        ASSERT_TRUE(wait_until([&] { return !window->diaConn; }));
    }
}
