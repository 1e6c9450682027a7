/*
 * Opens the two message boxes, infobox and yesnobox, and checks what the user would see and what
 * the caller gets back. The calls return only once the box is gone, so a ModalAnswerer has to
 * exist before the call; what it saw is read from seen() afterwards. Traits that both boxes share
 * are tested through a table of BoxKind, while answers and dismissals have tables of their own.
 * One more test reads the texts of the toolkit's own buttons and file chooser.
 */
#include "core/AnsiText.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SpinUntil.h"
#include "ui/korbDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct BoxKind {
    const char* name;
    // The answer of yesnobox is dropped here, so that both kinds fit one plain function pointer;
    // for that the lambdas may capture nothing.
    void (*ask)(const AnsiString& text);
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

const BoxKind info{"infobox", [](const AnsiString& text) { infobox(text); },
                   QMessageBox::Information, QMessageBox::Ok};
const BoxKind question{"yesnobox", [](const AnsiString& text) { yesnobox(text); },
                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};

// The name becomes part of the test's name, so googletest takes only letters, digits and
// underscores, and no two alike.
std::string kindName(const ::testing::TestParamInfo<BoxKind>& p) {
    return p.param.name;
}

class NoticeBoxTest : public ::testing::TestWithParam<BoxKind> {
protected:
    // The active window is shared by the whole process; one left by an earlier test would become
    // the owner of the box.
    void SetUp() override { QApplication::setActiveWindow(nullptr); }
};

TEST_P(NoticeBoxTest, IsCaptionedTipWithItsIconButtonsAndText) {
    ModalAnswerer boxes({});
    GetParam().ask(ansi::fromUtf8("请输入完整信息"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    const ModalAnswerer::Seen& box = boxes.seen()[0];
    EXPECT_EQ(box.title, "提示");
    EXPECT_EQ(box.text, "请输入完整信息");
    EXPECT_EQ(box.icon, GetParam().icon);
    EXPECT_EQ(box.buttons, GetParam().buttons);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_P(NoticeBoxTest, AnEmptyTextGivesAnEmptyMessage) {
    ModalAnswerer boxes({});
    GetParam().ask({});
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, "提示");
    EXPECT_TRUE(boxes.seen()[0].text.isEmpty());
    EXPECT_EQ(boxes.seen()[0].icon, GetParam().icon);
}

TEST_P(NoticeBoxTest, IsOwnedByTheWindowActiveAtTheCall) {
    QWidget someWindow;
    someWindow.show();
    QApplication::setActiveWindow(&someWindow);
    // Activation may arrive only with the next events; without it the owner check below would have
    // nothing to find.
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &someWindow);

    ModalAnswerer boxes({});
    GetParam().ask(ansi::fromUtf8("真的要删除？"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].owner, &someWindow);
}

TEST_P(NoticeBoxTest, HasNoOwnerWhenNoWindowIsActive) {
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    ModalAnswerer boxes({});
    GetParam().ask(ansi::fromUtf8("真的要删除？"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].owner, nullptr);
}

TEST_P(NoticeBoxTest, TimersKeepFiringWhileTheBoxIsOpen) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Starting at -1 makes the test fail if the callback never runs: -1 >= -1 + 3 is false. With
    // two ticks counted at opening, the box is held until the fifth.
    int atOpen = -1;
    int atAnswer = -1;
    ModalAnswerer boxes({}, [&](QMessageBox*) {
        atOpen = ticks;
        spinUntil([&] { return ticks >= atOpen + 3; });
        atAnswer = ticks;
    });
    GetParam().ask(ansi::fromUtf8("请输入完整信息"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_GE(atAnswer, atOpen + 3);
}

INSTANTIATE_TEST_SUITE_P(Boxes, NoticeBoxTest, ::testing::Values(info, question), kindName);

// The toolkit's own button texts are Chinese too, whatever the locale.
TEST(ToolkitTextsTest, TheButtonsAndTheFileChooserSpeakChinese) {
    QStringList buttons;
    ModalAnswerer boxes({}, [&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
        }
    });
    infobox(ansi::fromUtf8("请输入完整信息"));
    yesnobox(ansi::fromUtf8("真的要删除？"));
    // Sorted on both sides, since the order of the buttons within a box is not what is checked.
    buttons.sort();
    QStringList expected{"确定", "是(&Y)", "否(&N)"};
    expected.sort();
    EXPECT_EQ(buttons, expected);

    QFileDialog chooser;
    // A native chooser would bring the desktop's own labels instead of the translated ones.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(chooser.labelText(QFileDialog::LookIn), "查找范围：");
    EXPECT_EQ(chooser.labelText(QFileDialog::Reject), "取消");
}

TEST(YesNoBoxTest, YesIsTheDefaultButton) {
    ModalAnswerer boxes({});
    yesnobox(ansi::fromUtf8("真的要删除？"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].defaultButton, QMessageBox::Yes);
}

struct Answer {
    const char* name;
    QMessageBox::StandardButton given; // Escape: the key; NoButton: the box is closed
    bool result;
};

class YesNoAnswerTest : public ::testing::TestWithParam<Answer> {};

// Callers act on true, so only Yes may give it; Escape and closing the box count as No.
TEST_P(YesNoAnswerTest, IsTrueOnlyForYes) {
    ModalAnswerer boxes({GetParam().given});
    EXPECT_EQ(yesnobox(ansi::fromUtf8("真的要删除？")), GetParam().result);
    EXPECT_EQ(boxes.seen().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, YesNoAnswerTest,
                         ::testing::Values(Answer{"Yes", QMessageBox::Yes, true},
                                           Answer{"No", QMessageBox::No, false},
                                           Answer{"Escape", QMessageBox::Escape, false},
                                           Answer{"Closed", QMessageBox::NoButton, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Dismissal {
    const char* name;
    QMessageBox::StandardButton given;
};

class InfoBoxDismissalTest : public ::testing::TestWithParam<Dismissal> {};

// There is no answer to compare: what counts is that no way of closing leaves the call hanging or
// a modal widget behind.
TEST_P(InfoBoxDismissalTest, ReturnsOnceTheBoxIsGone) {
    ModalAnswerer boxes({GetParam().given});
    infobox(ansi::fromUtf8("请输入完整信息"));
    EXPECT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Dismissals, InfoBoxDismissalTest,
                         ::testing::Values(Dismissal{"Ok", QMessageBox::Ok},
                                           Dismissal{"Escape", QMessageBox::Escape},
                                           Dismissal{"Closed", QMessageBox::NoButton}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
