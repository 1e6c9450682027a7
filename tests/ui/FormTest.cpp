#include "core/ScheduleJournal.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FilePaths.h"
#include "core/system/UserFolders.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/StoredRecords.h"
#include "tests/support/Unprivileged.h"
#include "tests/ui/FormFixture.h"
#include "ui/ExceptionDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class FormTest : public FormFixture {
protected:
    // What a rewrite of bs.dat in place to `content` leaves in the user's
    // state folder, the one the environment names, once its journal is
    // complete and before the file changes.
    ScheduleJournal leaveJournal(const std::string& content) const {
        const ScheduleJournal journal(
            stateLocation([](const char* name) { return std::getenv(name); }),
            resolvedPath(bsdat()));
        const FileDescriptor file(open(bsdat().c_str(), O_RDONLY | O_CLOEXEC));
        journal.write(file.get(), content.size(),
                      [&](ByteSink& out) { out.write(content.data(), content.size()); });
        return journal;
    }
};

TEST_F(FormTest, EveryControlSitsWhereTheDesignPutsIt) {
    TForm1& f = start();
    struct Place {
        QWidget* w;
        QRect rect;
    };
    for (const Place& p :
         {Place{f.Label1, {34, 17, 48, 16}}, Place{f.Edit1, {93, 13, 226, 24}},
          Place{f.Label2, {37, 60, 48, 16}}, Place{f.DateTimePicker1, {94, 55, 147, 24}},
          Place{f.Label3, {36, 101, 48, 16}}, Place{f.Edit2, {93, 99, 226, 20}},
          Place{f.Button1, {329, 92, 27, 29}}, Place{f.Button2, {99, 154, 88, 37}},
          Place{f.Button3, {241, 154, 88, 37}}, Place{f.ListView1, {20, 196, 336, 222}}}) {
        EXPECT_EQ(p.w->geometry(), p.rect) << p.w->metaObject()->className();
    }
    f.Show();
    EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(192, 114));
    EXPECT_EQ(f.size(), QSize(383, 446));
    EXPECT_EQ(f.StatusBar1->geometry(), QRect(0, 422, 383, 24));
}

TEST_F(FormTest, OnlyTheStatusBarFollowsAResizeAndASmallWindowScrolls) {
    TForm1& f = start();
    f.Show();
    f.resize(600, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.ListView1->geometry(), QRect(20, 196, 336, 222));
    EXPECT_EQ(f.StatusBar1->geometry(), QRect(0, 576, 600, 24));

    f.resize(200, 200);
    QCoreApplication::processEvents();
    auto* scroller = qobject_cast<QScrollArea*>(f.centralWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
}

TEST_F(FormTest, TextsMenusAndChooserAreTheDesignedOnes) {
    TForm1& f = start();
    EXPECT_EQ(f.windowTitle(), "Velmora");
    EXPECT_EQ(f.Label1->text(), "标题：");
    EXPECT_EQ(f.Label2->text(), "时间：");
    EXPECT_EQ(f.Label3->text(), "铃声：");
    EXPECT_EQ(f.Button1->text(), "...");
    EXPECT_EQ(f.Button2->text(), "保  存");
    EXPECT_EQ(f.Button3->text(), "隐  藏");
    EXPECT_TRUE(f.Edit1->text().isEmpty());
    EXPECT_TRUE(f.Edit2->text().isEmpty());

    const auto captions = [](QMenu* m) {
        QStringList out;
        for (const QAction* a : m->actions()) {
            out << a->text();
        }
        return out;
    };
    EXPECT_EQ(captions(f.PopupMenu1), QStringList({"修改", "删除", "标记为已报时", "标记未报时"}));
    EXPECT_EQ(captions(f.PopupMenu2), QStringList({"设置", "停止音乐", "关闭"}));
    EXPECT_FALSE(f.N4->isEnabled());
    EXPECT_TRUE(f.N5->isEnabled() && f.N6->isEnabled());
    EXPECT_EQ(f.RxTrayIcon1->contextMenu(), f.PopupMenu2);
    EXPECT_TRUE(f.RxTrayIcon1->toolTip().isEmpty());

    EXPECT_EQ(f.OpenDialog1, nullptr); // made on first use
    EXPECT_EQ(f.openDialog()->nameFilters(),
              QStringList({"音乐文件 (*.wav *.mp3 *.wma *.ogg *.oga *.flac *.opus)"}));
    auto* types = f.openDialog()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0), "音乐文件");
    EXPECT_EQ(f.openDialog()->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(f.openDialog(), f.OpenDialog1);
}

TEST_F(FormTest, WindowStaysOnTopWithoutMaximiseAndNoButtonIsDefault) {
    TForm1& f = start();
    const Qt::WindowFlags flags = f.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    for (QPushButton* b : {f.Button1, f.Button2, f.Button3}) {
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->text().toStdString();
    }
    EXPECT_EQ(f.Timer1->interval(), 1000);
    EXPECT_TRUE(f.Timer1->isActive());
}

// Tab and Shift+Tab from every control of the cycle visit each control once,
// in order, and come back after seven stops: the time picker is one stop and
// nothing invisible takes one.
TEST_F(FormTest, TheTabCycleRunsThroughTheSevenControlsBothWays) {
    TForm1& f = start();
    showForm();
    f.activateWindow();
    spinUntil([&] { return QApplication::activeWindow() == &f; });
    EXPECT_EQ(QApplication::focusWidget(), f.ListView1);

    const std::vector<QWidget*> cycle{f.ListView1, f.Edit1,   f.DateTimePicker1, f.Edit2,
                                      f.Button1,   f.Button2, f.Button3};
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &down);
    };
    const int n = static_cast<int>(cycle.size());
    for (int from = 0; from < n; ++from) {
        for (const bool back : {false, true}) {
            cycle[from]->setFocus(Qt::OtherFocusReason);
            std::vector<QWidget*> stops;
            for (int k = 0; k < n; ++k) {
                press(back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
                stops.push_back(QApplication::focusWidget());
            }
            std::vector<QWidget*> expected;
            for (int k = 1; k <= n; ++k) {
                expected.push_back(cycle[((from + (back ? -k : k)) % n + n) % n]);
            }
            EXPECT_EQ(stops, expected) << "from " << from << (back ? " backwards" : "");
        }
    }

    // Inside the picker the arrow keys move between its fields.
    f.DateTimePicker1->setFocus(Qt::OtherFocusReason);
    f.DateTimePicker1->setCurrentSection(QDateTimeEdit::HourSection);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), f.DateTimePicker1);
    EXPECT_EQ(f.DateTimePicker1->currentSection(), QDateTimeEdit::MinuteSection);
}

// The list's picture with row 0 selected and the focus elsewhere is the same
// as with nothing selected; with the focus in the list the selection shows.
TEST_F(FormTest, TheListDrawsNoSelectionWithoutTheFocus) {
    writeSchedule({{"早", at(8, 0)}, {"晚", at(20, 0)}});
    TForm1& f = start();
    showForm();
    f.activateWindow();
    spinUntil([&] { return QApplication::activeWindow() == &f; });
    const auto picture = [&] { return f.ListView1->viewport()->grab().toImage(); };

    f.Edit1->setFocus(Qt::OtherFocusReason);
    f.ListView1->setItemIndex(-1);
    const QImage plain = picture();
    f.ListView1->setItemIndex(0);
    EXPECT_EQ(picture(), plain);

    f.ListView1->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(f.ListView1->hasFocus());
    EXPECT_NE(picture(), plain);
}

// The window's controls are made when it is first shown. A window that has
// ticked in the tray across midnight first, its controls not yet made, shows
// the same picture and answers the same as one whose controls were made with
// it (reaching for a control makes them all).
TEST_F(FormTest, AWindowFirstShownAfterTickingInTheTrayIsAsIfItsControlsWereMadeWithIt) {
    clock.set(at(23, 59, 58));
    writeSchedule({{"早", at(8, 0)}, {"晚", at(20, 0)}});
    TForm1& late = start();
    TempDir otherDir;
    std::filesystem::copy_file(bsdat(), otherDir.file("bs.dat"));
    TForm1 early(otherDir.path().string() + "/", std::make_unique<FakeMediaPlayer>(), clock);
    ASSERT_NE(early.StatusBar1.get(), nullptr);
    for (int i = 0; i < 4; ++i) {
        clock.advanceSeconds(1);
        early.Timer1Timer();
        late.Timer1Timer();
    }

    const auto firstFrame = [](TForm1& f) {
        f.Show();
        spinUntil([&] { return QApplication::activeWindow() == &f; });
        const QImage picture = f.grab().toImage();
        f.hide();
        return picture;
    };
    const QImage made = firstFrame(early);
    EXPECT_EQ(firstFrame(late), made);
    EXPECT_EQ(late.StatusBar1->panelText(0), "00:00:02");
    EXPECT_EQ(late.StatusBar1->panelText(0), early.StatusBar1->panelText(0));
    EXPECT_EQ(late.StatusBar1->panelText(1), early.StatusBar1->panelText(1));
    EXPECT_EQ(late.DateTimePicker1->time(), QTime(23, 59, 58));
    EXPECT_DOUBLE_EQ(late.DateTimePicker1->dateTime(), early.DateTimePicker1->dateTime());
    EXPECT_DOUBLE_EQ(late.DateTimePicker1->dateTime(), at(23, 59, 58) + 1);
}

// A minimise request, or "隐  藏", with no tray to come back from minimises
// the window instead of hiding it.
TEST_F(FormTest, WithoutATrayHideMinimises) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    TForm1& f = start();
    showForm();
    f.Button3->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FormTest, TextsAreSetInASongFace) {
    TForm1& f = start();
    EXPECT_EQ(QFontInfo(f.Edit1->font()).family(), "AR PL UMing CN");
    EXPECT_EQ(f.Edit1->font().pointSize(), 12);
    EXPECT_EQ(f.Edit2->font().pointSize(), 9);
    EXPECT_EQ(QFontInfo(f.Label1->font()).family(), "AR PL UMing CN");
    EXPECT_NE(QFontInfo(f.StatusBar1->font()).family(), "AR PL UMing CN");
}

TEST_F(FormTest, StartsHiddenWithAnEmptyListWhenThereIsNoSchedule) {
    ModalAnswerer boxes({});
    TForm1& f = start();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.rows().rowCount(), 0);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_FALSE(std::filesystem::exists(bsdat()));
}

TEST_F(FormTest, StartUpLoadsOneRowPerEntryAndSetsTheState) {
    writeSchedule({{"早", at(11, 59, 59, 999)}, {"正午", at(12, 0)}, {"午后", at(12, 0, 0, 1)}});
    playerPosition = 77;
    TForm1& f = start();

    ASSERT_EQ(f.rows().rowCount(), 3);
    EXPECT_EQ(f.rows().data(f.rows().index(1), Qt::DisplayRole).toString(), "正午");
    EXPECT_EQ(image(0), ImagePast);
    EXPECT_EQ(image(1), ImagePast); // its time is now to the millisecond
    EXPECT_EQ(image(2), ImagePending);
    EXPECT_DOUBLE_EQ(f.DateTimePicker1->dateTime(), clock.now());
    EXPECT_EQ(f.DateTimePicker1->time(), QTime(12, 0));
    EXPECT_TRUE(f.isnew);
    EXPECT_EQ(f.curidx, -1);
    EXPECT_EQ(f.lastpos, 77);
    EXPECT_FALSE(f.isVisible());
}

// The list's captions and descriptions, and a save, read the table without
// counting as a change to it, so that the tick can leave it unread while the
// list is drawn and after a save.
TEST_F(FormTest, ReadingTheRowsAndSavingLeaveTheTableUnchanged) {
    writeSchedule({{"早", at(8, 0)}});
    TForm1& f = start();
    const std::uint64_t changes = f.itms.changes();
    for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleDescriptionRole)}) {
        EXPECT_FALSE(f.rows().data(f.rows().index(0), role).toString().isEmpty()) << role;
    }
    f.sv();
    EXPECT_EQ(f.itms.changes(), changes);
}

TEST_F(FormTest, AnUnreadableScheduleShowsOneErrorBoxThenRunsHiddenAndEmpty) {
    writeSchedule({{"早", at(8, 0)}});
    chmod(bsdat().c_str(), 0000);
    const std::string before = readBytes(bsdat());
    ModalAnswerer boxes({QMessageBox::Ok});
    {
        Unprivileged asNobody(tmp.path().string());
        start();
    }
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, "Formtest");
    EXPECT_EQ(boxes.seen()[0].text, "文件存取错误.");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen()[0].buttons, QMessageBox::Ok);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->rows().rowCount(), 0);
    EXPECT_TRUE(form->isnew);
    EXPECT_EQ(form->curidx, -1);
    EXPECT_EQ(readBytes(bsdat()), before);
}

TEST_F(FormTest, RunningOutOfMemorySaysSoInChinese) {
    ModalAnswerer boxes({QMessageBox::Ok});
    ExceptionDisplay::show(std::bad_alloc());
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "内存不足.");
}

TEST_F(FormTest, ADueEntryFiresThroughTheWindow) {
    writeSchedule({{"喝水", at(12, 0, 4)}, {"开会", at(12, 0, 3)}});
    TForm1& f = start();
    f.Timer1Timer();

    EXPECT_EQ(player->calls, (std::vector<std::string>{"Open /tones/bell.wav", "Play"}));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "喝水");
    EXPECT_EQ(panel(0), "12:00:00");
    EXPECT_EQ(panel(1), "喝水  状态:正在报时");
    EXPECT_EQ(image(0), ImagePast);
    EXPECT_EQ(image(1), ImagePending);
    EXPECT_TRUE(f.itms[0].done);

    player->position = 500;
    f.Timer1Timer();
    EXPECT_TRUE(f.N4->isEnabled());
    EXPECT_EQ(f.windowTitle(), "开会");

    // The second sound ends where it began.
    player->overFlag = true;
    f.Timer1Timer();
    EXPECT_FALSE(f.N4->isEnabled());
    EXPECT_EQ(f.windowTitle(), "Velmora");
    EXPECT_EQ(panel(1), "");
}

TEST_F(FormTest, AFailingFiringShowsTheErrorAndTheProgramGoesOn) {
    writeSchedule({{"坏铃", at(12, 0, 2), "/gone.wav"}, {"好铃", at(12, 0, 2)}});
    ModalAnswerer boxes({QMessageBox::Ok});
    TForm1& f = start();
    player->missing = {"/gone.wav"};

    spinUntil([&] { return boxes.seen().size() == 1; });
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "找不到指定的文件.");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(f.itms[0].done);
    // The silent chime is still seen: announced, its title in the status.
    EXPECT_EQ(image(0), ImagePast);
    EXPECT_EQ(panel(1), "坏铃  状态:铃声无法播放");

    spinUntil([&] { return f.itms[1].done; });
    EXPECT_TRUE(f.itms[1].done);
    EXPECT_EQ(f.windowTitle(), "好铃");
}

// Left running past midnight, the window shows what a start on the new day
// would: every entry moved on a day and pending, each row's picture by the
// rule, the editor's time on the new day. Nothing is written until a save,
// which then stores today's entries as times of day.
TEST_F(FormTest, TheTableMovesToTheNewDayAtMidnight) {
    writeSchedule({{"早", at(8, 0)}, {"晚", at(23, 59, 58)}, {"后天", at(9, 0) + 2}});
    const std::string stored = readBytes(bsdat());
    TForm1& f = start();
    // The clock shows while the window does.
    showForm();
    f.DateTimePicker1->setTime(QTime(14, 30, 5));
    f.ListView1->setItemIndex(1);
    f.N3->trigger();
    EXPECT_EQ(image(0), ImagePast);

    clock.set(at(0, 0, 1) + 1);
    f.Timer1Timer();

    EXPECT_EQ(panel(0), "00:00:01");
    const std::vector<TDateTime> moved{at(8, 0) + 1, at(23, 59, 58) + 1, at(9, 0) + 3};
    for (std::size_t i = 0; i < moved.size(); ++i) {
        EXPECT_NEAR(f.itms[i].time, moved[i], 1e-9) << i;
        EXPECT_FALSE(f.itms[i].done) << i;
        EXPECT_EQ(image(static_cast<int>(i)), ImagePending) << i;
    }
    EXPECT_NEAR(f.DateTimePicker1->dateTime(), encodeDateTime({2026, 12, 16, 14, 30, 5}), 1e-9);
    EXPECT_EQ(f.DateTimePicker1->time(), QTime(14, 30, 5));
    EXPECT_EQ(readBytes(bsdat()), stored);

    f.Edit1->setText("新");
    f.Edit2->setText("/tones/new.wav");
    f.Button2->click();
    const std::vector<StoredRecord> file = storedRecords(bsdat());
    ASSERT_EQ(file.size(), 4u);
    EXPECT_NEAR(file[0].stored, 8.0 / 24, 1e-9);
    EXPECT_NEAR(file[1].stored, (23 * 3600 + 59 * 60 + 58) / SecsPerDay, 1e-9);
    EXPECT_NEAR(file[2].stored, 2 + 9.0 / 24, 1e-9);
    EXPECT_NEAR(file[3].stored, (14 * 3600 + 30 * 60 + 5) / SecsPerDay, 1e-9);
}

// A save in the moment after midnight, before a tick has moved the table,
// stores the times relative to the day the table is dated to: none of them
// lands on "yesterday" for every later start.
TEST_F(FormTest, ASaveJustAfterMidnightStoresTheTablesOwnDay) {
    clock.set(at(23, 59, 59));
    writeSchedule({{"早", at(8, 0)}});
    TForm1& f = start();
    f.DateTimePicker1->setTime(QTime(23, 30));
    clock.set(at(0, 0, 0, 300) + 1);
    f.Edit1->setText("夜");
    f.Edit2->setText("/tones/night.wav");
    f.Button2->click();
    std::vector<double> stored;
    for (const StoredRecord& r : storedRecords(bsdat())) {
        stored.push_back(r.stored);
    }
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEAR(stored[0], 8.0 / 24, 1e-9);
    EXPECT_NEAR(stored[1], 23.5 / 24, 1e-9);
}

// What a save that never finished left beside bs.dat is gone once the
// program has started on it; bs.dat.bak and other files stay.
TEST_F(FormTest, StartingRemovesTheLeftoversOfUnfinishedSaves) {
    writeSchedule({{"早", at(8, 0)}});
    const auto beside = [&](const char* name) { return tmp.path() / name; };
    for (const char* name :
         {"bs.dat.saving.Ab3dE9", "bs.dat.bak.saving.x1Y2z3", "bs.dat.bak", "bs.dat.backup"}) {
        std::ofstream(beside(name)) << "x";
    }
    start();
    EXPECT_FALSE(std::filesystem::exists(beside("bs.dat.saving.Ab3dE9")));
    EXPECT_FALSE(std::filesystem::exists(beside("bs.dat.bak.saving.x1Y2z3")));
    EXPECT_TRUE(std::filesystem::exists(beside("bs.dat.bak")));
    EXPECT_TRUE(std::filesystem::exists(beside("bs.dat.backup")));
    EXPECT_EQ(form->rows().rowCount(), 1);
}

// A rewrite in place that a kill cut short left its journal in the user's
// state folder, the one the environment names; the window finishes the
// rewrite before it loads, so its rows are the new table's.
TEST_F(FormTest, StartingFinishesARewriteThatAKillCutShort) {
    writeSchedule({{"新", at(9, 0)}, {"又新", at(10, 0)}});
    const std::string fresh = readBytes(bsdat());
    writeSchedule({{"旧", at(8, 0)}});
    const std::string old = readBytes(bsdat());
    const ScheduleJournal journal = leaveJournal(fresh);
    start();
    ASSERT_EQ(form->rows().rowCount(), 2);
    EXPECT_EQ(caption(0), "新");
    EXPECT_EQ(caption(1), "又新");
    EXPECT_EQ(readBytes(bsdat()), fresh);
    EXPECT_EQ(readBytes(bsdat() + ".bak"), old);
    EXPECT_FALSE(std::filesystem::exists(journal.path()));
}

// Where that rewrite cannot be finished (here the file size limit stops
// it), the window shows the journal's entries, the newest the user saved,
// and they chime; one box says that the last save is not on disk yet. The
// next save finishes it, and saves the table.
TEST_F(FormTest, AJournalThatCannotBeWrittenBackGivesTheWindowItsEntries) {
    writeSchedule({{"新", at(12, 0, 3)}, {"又新", at(13, 0)}});
    const std::string fresh = readBytes(bsdat());
    writeSchedule({{"旧", at(8, 0)}});
    const std::string old = readBytes(bsdat());
    const ScheduleJournal journal = leaveJournal(fresh);
    ModalAnswerer boxes({QMessageBox::Ok});
    {
        FileSizeLimit limit(100);
        start();
    }
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "上次保存尚未写入磁盘，将在下次保存时完成.");
    ASSERT_EQ(form->rows().rowCount(), 2);
    EXPECT_EQ(caption(0), "新");
    EXPECT_EQ(caption(1), "又新");
    EXPECT_EQ(readBytes(bsdat()), old);
    EXPECT_TRUE(std::filesystem::exists(journal.path()));

    form->Timer1Timer();
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Open /tones/bell.wav", "Play"}));
    EXPECT_EQ(form->windowTitle(), "新");

    form->sv();
    EXPECT_FALSE(std::filesystem::exists(journal.path()));
    const auto saved = storedRecords(bsdat());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].title, ansi::fromUtf8("又新").bytes());
}

// A stored time that the picker cannot show is replaced by today at
// 00:00:00 when "修改" loads it, so the time the user sets is what is saved.
TEST_F(FormTest, AnEntryWhoseTimeThePickerCannotShowIsEditedFromTodayAtMidnight) {
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308, -1e308}) {
        writeSchedule({{"坏", bad}});
        TForm1& f = start();
        f.ListView1->setItemIndex(0);
        f.N1->trigger();
        EXPECT_EQ(f.DateTimePicker1->time(), QTime(0, 0)) << bad;
        EXPECT_DOUBLE_EQ(f.DateTimePicker1->dateTime(), dateOf(clock.now())) << bad;

        f.DateTimePicker1->setTime(QTime(14, 30));
        f.Button2->click();
        ASSERT_EQ(storedRecords(bsdat()).size(), 1u);
        EXPECT_NEAR(storedRecords(bsdat())[0].stored, 14.5 / 24, 1e-9) << bad;
        EXPECT_NEAR(f.itms[0].time, at(14, 30), 1e-9) << bad;
    }
}

TEST_F(FormTest, ClosingEndsTheProgramAndWritesNothing) {
    writeSchedule({{"早", at(8, 0)}});
    const std::string before = readBytes(bsdat());
    TForm1& f = start();
    bool closed = false;
    QObject::connect(&f, &TForm1::closed, [&] { closed = true; });
    f.N6Click();
    EXPECT_TRUE(closed);
    form.reset();
    EXPECT_EQ(readBytes(bsdat()), before);
}

TEST_F(FormTest, LeavesNoToolkitSettingsBehindInTheHome) {
    const std::filesystem::path home = qEnvironmentVariable("HOME").toStdString();
    const auto settings = home / ".config" / "QtProject.conf";
    std::filesystem::remove(settings);
    start();
    form->openDialog()->setDirectory(QString::fromStdString(tmp.path().string()));
    form.reset();
    EXPECT_FALSE(std::filesystem::exists(settings));
}

struct TitleCase {
    const char* path;
    const char* title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, IsTheFileNameUpToItsFirstDotWithTheRestInLowerCase) {
    EXPECT_EQ(ExceptionDisplay::applicationTitle(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitleTest,
                         ::testing::Values(TitleCase{"/usr/bin/velmora", "velmora"},
                                           TitleCase{"/opt/VELMORA", "Velmora"},
                                           TitleCase{"/x/Velmora.Bin.exe", "Velmora"},
                                           TitleCase{"/x/.hidden", ""},
                                           TitleCase{"velMORA", "velmora"}));

struct FullStopCase {
    const char* message;
    const char* text;
};

class BoxTextTest : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(BoxTextTest, AppendsAFullStopUnlessTheLastByteSortsAtOrBelowIt) {
    EXPECT_EQ(ExceptionDisplay::boxText(ansi::fromUtf8(GetParam().message)),
              ansi::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Messages, BoxTextTest,
                         ::testing::Values(FullStopCase{"文件存取错误", "文件存取错误."},
                                           FullStopCase{"I/O 错误 32", "I/O 错误 32."},
                                           FullStopCase{"done.", "done."},
                                           FullStopCase{"stop!", "stop!"}, FullStopCase{"a-", "a-"},
                                           FullStopCase{"a/", "a/."}, FullStopCase{"", ""}));

} // namespace

namespace {

// Hidden, with nothing near, the window's timer sleeps as the tick plans,
// to the second; shown, it ticks each second and shows the time at once. A
// change of the wall clock wakes it at once.
TEST_F(FormTest, TheTimerSleepsWhileHiddenAndIdleAndWakesOnAClockChange) {
    writeSchedule({{"一点", at(13, 0)}, {"半", at(12, 0, 50)}});
    TForm1& f = start();
    f.Timer1Timer();
    EXPECT_EQ(f.Timer1->interval(), 43'000);
    EXPECT_EQ(f.Timer1->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(f.Timer1->isActive());

    showForm();
    EXPECT_EQ(f.Timer1->interval(), 1000);
    EXPECT_EQ(panel(0), "12:00:00");
    f.Timer1Timer();
    EXPECT_EQ(f.Timer1->interval(), 1000);
    f.hide();
    f.Timer1Timer();
    EXPECT_EQ(f.Timer1->interval(), 43'000);

    // Set forward to the entry's time while the timer sleeps.
    clock.set(at(12, 0, 48));
    f.clockChanged();
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Open /tones/bell.wav", "Play"}));
    EXPECT_EQ(f.windowTitle(), "半");
    EXPECT_EQ(f.Timer1->interval(), 1000);
}

} // namespace
