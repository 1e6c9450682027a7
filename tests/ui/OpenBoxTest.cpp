// While any box is open, the one-second tick and the tray's commands go on:
// the clock runs, a later entry fires, the watch enables and disables
// "停止音乐", and "设置", "停止音乐" and "关闭" work. The window that owns a
// box takes no input until it closes.
#include "tests/support/FileBytes.h"
#include "tests/support/ModalPoller.h"
#include "tests/support/MouseClick.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/Unprivileged.h"
#include "tests/ui/FormFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

// Runs `during` inside the event loop of the first box that opens after
// `open` has been called, then closes that box. False when no box opened.
bool whileABoxIsOpen(const std::function<void()>& open,
                     const std::function<void(QWidget* box)>& during) {
    bool done = false;
    ModalPoller poller([&](QWidget* box) {
        poller.stop();
        during(box);
        done = true;
        box->close();
    });
    open();
    spinUntil([&] { return done; });
    return done;
}

TForm1* theForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TForm1*>(w)) {
            return f;
        }
    }
    return nullptr;
}

class OpenBoxTest : public FormFixture {
protected:
    // Sets the clock to the good entry's time and waits for it to fire.
    void goodEntryFires(TForm1& f, std::size_t good) {
        clock.set(at(12, 0, 30));
        spinUntil([&] { return f.itms[good].done; });
        EXPECT_TRUE(f.itms[good].done);
        EXPECT_EQ(f.windowTitle(), "好");
        EXPECT_EQ(panel(0), "12:00:30");
        EXPECT_EQ(panel(1), "好  状态:正在报时");
        EXPECT_EQ(image(static_cast<int>(good)), ImagePast);
        EXPECT_TRUE(f.isVisible());
        ASSERT_GE(player->calls.size(), 2u);
        EXPECT_EQ(player->calls[player->calls.size() - 2], "Open /tones/good.wav");
        EXPECT_EQ(player->calls.back(), "Play");
    }

    // The tray's commands, and the watch behind "停止音乐".
    void trayWorks(TForm1& f) {
        f.hide();
        f.N5->trigger();
        EXPECT_TRUE(f.isVisible());

        player->position += 40;
        spinUntil([&] { return f.N4->isEnabled(); });
        EXPECT_TRUE(f.N4->isEnabled());
        f.N4->trigger();
        EXPECT_EQ(player->calls.back(), "Close");
        spinUntil([&] { return !f.N4->isEnabled(); });
        EXPECT_FALSE(f.N4->isEnabled());
        EXPECT_EQ(f.windowTitle(), "Velmora");
    }
};

struct Box {
    const char* name;
    bool failingFirst; // the box is the error of a failed firing
    std::function<void(TForm1&, const std::string& bsdat)> open;
};

class EveryBoxTest : public OpenBoxTest, public ::testing::WithParamInterface<Box> {};

TEST_P(EveryBoxTest, KeepsTheTickAndTheTrayRunning) {
    const Box& b = GetParam();
    if (b.failingFirst) {
        writeSchedule(
            {{"坏", at(12, 0, 1), "/gone.wav"}, {"好", at(12, 0, 30), "/tones/good.wav"}});
    } else {
        writeSchedule({{"早", at(8, 0)}, {"好", at(12, 0, 30), "/tones/good.wav"}});
    }
    const std::size_t good = 1;
    TForm1& f = start();
    player->missing = {"/gone.wav"};
    if (!b.failingFirst) {
        showForm();
        f.activateWindow();
        spinUntil([&] { return QApplication::activeWindow() == &f; });
    }
    const std::string stored = readBytes(bsdat());

    const bool opened = whileABoxIsOpen([&] { b.open(f, bsdat()); },
                                        [&](QWidget* box) {
                                            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
                                            if (b.failingFirst) {
                                                EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(),
                                                          "找不到指定的文件.");
                                                EXPECT_TRUE(f.itms[0].done);
                                            } else {
                                                // The box belongs to the window, which takes no
                                                // click meanwhile.
                                                EXPECT_EQ(box->parentWidget(), &f);
                                                clickAt(f.Button3, f.Button3->rect().center());
                                                EXPECT_TRUE(f.isVisible());
                                            }
                                            goodEntryFires(f, good);
                                            trayWorks(f);
                                            f.N6->trigger();
                                            EXPECT_TRUE(f.wasClosed());
                                            EXPECT_FALSE(f.isVisible());
                                        });
    EXPECT_TRUE(opened);
    if (std::filesystem::is_regular_file(bsdat())) {
        EXPECT_EQ(readBytes(bsdat()), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EveryBoxTest,
    ::testing::Values(
        Box{"ErrorOfAFailedFiring", true, [](TForm1&, const std::string&) {}},
        Box{"Infobox", false, [](TForm1& f, const std::string&) { f.Button2->click(); }},
        Box{"Yesnobox", false,
            [](TForm1& f, const std::string&) {
                f.ListView1->setItemIndex(0);
                f.N2->trigger();
            }},
        Box{"FileChooser", false, [](TForm1& f, const std::string&) { f.Button1->click(); }},
        Box{"ErrorOfAFailedSave", false,
            [](TForm1& f, const std::string& bsdat) {
                std::filesystem::remove(bsdat);
                std::filesystem::create_directory(bsdat);
                f.Edit1->setText("新");
                f.Edit2->setText("/tones/new.wav");
                f.Button2->click();
            }}),
    [](const auto& p) { return std::string(p.param.name); });

// The error box of a load that failed at start opens while the window is
// being made; the tick and the tray run under it too, and "关闭" there ends
// the program before it has begun.
TEST_F(OpenBoxTest, TheStartUpErrorBoxKeepsTheTickAndTheTrayRunning) {
    writeSchedule({{"早", at(8, 0)}});
    chmod(bsdat().c_str(), 0000);
    const std::string stored = readBytes(bsdat());
    std::optional<Unprivileged> asNobody(std::in_place, tmp.path().string());

    const bool opened =
        whileABoxIsOpen([&] { start(); },
                        [&](QWidget* box) {
                            EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), "文件存取错误.");
                            TForm1* f = theForm();
                            ASSERT_NE(f, nullptr);
                            f->N5->trigger();
                            EXPECT_TRUE(f->isVisible());
                            // The clock runs in the window shown.
                            clock.set(at(12, 0, 30));
                            spinUntil([&] { return f->StatusBar1->panelText(0) == "12:00:30"; });
                            EXPECT_EQ(f->StatusBar1->panelText(0), "12:00:30");
                            f->N6->trigger();
                            EXPECT_TRUE(f->wasClosed());
                        });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(form->wasClosed());
    asNobody.reset();
    EXPECT_EQ(readBytes(bsdat()), stored);
}

// "关闭" chosen under the start-up error box ends the program at once: the
// box goes with it, and nothing is written.
TEST_F(OpenBoxTest, CloseUnderTheStartUpBoxEndsTheProgramAndTheBox) {
    writeSchedule({{"早", at(8, 0)}});
    const std::string stored = readBytes(bsdat());
    chmod(bsdat().c_str(), 0);
    bool chosen = false;
    {
        Unprivileged asNobody(tmp.path().string());
        QElapsedTimer since;
        ModalPoller poller([&](QWidget* box) {
            if (TForm1* f = theForm(); f && !chosen) {
                chosen = true;
                since.start();
                f->N6->trigger();
            } else if (chosen && since.elapsed() > 30'000) {
                ADD_FAILURE() << "the box stayed open after \"关闭\"";
                box->close();
            }
        });
        start();
    }
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(form->wasClosed());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    chmod(bsdat().c_str(), 0600);
    EXPECT_EQ(readBytes(bsdat()), stored);
}

// A box opened while no window of the program is active belongs to the
// program's window, so that the window, shown later and always on top,
// stays below it.
TEST_F(OpenBoxTest, ABoxOfAHiddenProgramBelongsToItsWindow) {
    writeSchedule({{"坏", at(12, 0, 1), "/gone.wav"}});
    TForm1& f = start();
    player->missing = {"/gone.wav"};
    QApplication::setActiveWindow(nullptr);
    QWidget* seen = nullptr;
    QWidget* owner = nullptr;
    whileABoxIsOpen([&] { f.Timer1Timer(); },
                    [&](QWidget* box) {
                        seen = box;
                        owner = box->parentWidget();
                    });
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(owner, &f);
}

// At most one box of failed firings is open: a later failure's message
// goes into it.
TEST_F(OpenBoxTest, FailedFiringsShareOneBox) {
    writeSchedule({{"坏", at(12, 0, 1), "/gone.wav"}, {"哑", at(12, 0, 20), "/mute.wav"}});
    TForm1& f = start();
    player->missing = {"/gone.wav"};
    player->refused = {{"/mute.wav", "无法打开声音输出设备：没有声卡"}};
    QMessageBox* first = nullptr;
    std::size_t boxes = 0;
    whileABoxIsOpen([&] { f.Timer1Timer(); },
                    [&](QWidget* box) {
                        first = qobject_cast<QMessageBox*>(box);
                        ASSERT_NE(first, nullptr);
                        EXPECT_EQ(first->text(), "找不到指定的文件.");
                        clock.set(at(12, 0, 20));
                        f.Timer1Timer();
                        EXPECT_TRUE(f.itms[1].done);
                        for (QWidget* w : QApplication::topLevelWidgets()) {
                            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) {
                                ++boxes;
                            }
                        }
                        EXPECT_EQ(first->text(), "无法打开声音输出设备：没有声卡.");
                        EXPECT_EQ(first->icon(), QMessageBox::Critical);
                    });
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(panel(1), "哑  状态:铃声无法播放");
}

TEST_F(OpenBoxTest, TheTrayMenuBelongsToNoWindow) {
    TForm1& f = start();
    EXPECT_EQ(f.PopupMenu2->parentWidget(), nullptr);
    EXPECT_EQ(f.RxTrayIcon1->contextMenu(), f.PopupMenu2);
}

} // namespace
