/*
 * Clicks in the row list and runs its commands, and checks that the entries in itms, the rows with
 * their pictures, curidx, the status text and the stored file stay in step. A test writes a
 * schedule, starts the form, picks a row and triggers a command; where the command asks first, a
 * ModalAnswerer must be made before the trigger. The fixture's clock stands at 2026-12-15 12:00:00
 * until a test sets it, which decides what is past, due or ahead. Where a command must leave
 * something alone, the test copies that state first and compares it afterwards.
 */
#include "tests/support/FileBytes.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/MouseClick.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/StoredRecords.h"
#include "tests/ui/FormFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

// Lets the expected titles be written readably as UTF-8 and compared as the bytes that titles()
// and storedTitles() give.
std::vector<std::string> gbk(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* t : utf8) {
        out.push_back(ansi::fromUtf8(t).bytes());
    }
    return out;
}

class RowCommandsTest : public FormFixture {
protected:
    // Three entries: one past, two ahead.
    void startWithThree() {
        writeSchedule({{"甲", at(8, 0)}, {"乙", at(13, 0)}, {"丙", at(14, 0)}});
        start();
    }
    // The list's viewport, not the list itself, receives the mouse, so points are in the
    // viewport's coordinates.
    void click(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        clickAt(form->ListView1->viewport(), point, button);
    }
    // Selects without the mouse, so no click handler takes part; row -1 leaves nothing selected.
    void run(QAction* command, int row) {
        form->ListView1->setItemIndex(row);
        command->trigger();
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < form->itms.size(); ++i) {
            out.emplace_back(form->itms[i].title.view());
        }
        return out;
    }
    // One string for each entry in itms, so that a single comparison covers the whole schedule;
    // rowImages() is its counterpart for the pictures on show.
    std::vector<std::string> images() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < form->itms.size(); ++i) {
            out.push_back(imageOf(form->itms[i]));
        }
        return out;
    }
    std::vector<RowImage> rowImages() {
        std::vector<RowImage> out;
        for (int i = 0; i < form->rows().rowCount(); ++i) {
            out.push_back(image(i));
        }
        return out;
    }
};

// What a file looks like to see that nothing wrote it: its bytes, its inode
// (a save puts a new file in its place) and its modification time.
struct FileState {
    explicit FileState(const std::string& path) : bytes(readBytes(path)) {
        struct stat st {};
        stat(path.c_str(), &st);
        inode = st.st_ino;
        // Whole nanoseconds in one number, so that two writes within a second still differ;
        // 1'800'000'000 seconds become 1.8e18, which fits in 64 bits.
        mtime = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
    }
    // Equal only if all three members are: a save that puts the same bytes into a new file still
    // shows by its inode.
    bool operator==(const FileState&) const = default;

    std::string bytes;
    ino_t inode;
    long long mtime;
};

// The row is both the place to click and the ItemIndex() expected afterwards, which is why empty
// space is -1.
struct Clicked {
    const char* name;
    int row; // -1: empty space
};

class ListClickTest : public RowCommandsTest, public ::testing::WithParamInterface<Clicked> {};

TEST_P(ListClickTest, SetsTheCurrentRowFromTheSelection) {
    startWithThree();
    showForm();
    // Row 1 is not among the cases, so a click that left curidx alone would fail in each of them.
    form->curidx = 1;
    click(GetParam().row < 0 ? emptySpot() : rowCentre(GetParam().row));
    EXPECT_EQ(form->ListView1->ItemIndex(), GetParam().row);
    EXPECT_EQ(form->curidx, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(RowCommands, ListClickTest,
                         ::testing::Values(Clicked{"FirstRow", 0}, Clicked{"LastRow", 2},
                                           Clicked{"EmptySpace", -1}),
                         [](const auto& p) { return std::string(p.param.name); });

// The flag is looked at before the time: an entry marked done at 13:00 reads as announced although
// it is still ahead at noon.
struct Status {
    const char* name;
    TDateTime time;
    bool done;
    const char* text;
};

class RowStatusTest : public RowCommandsTest, public ::testing::WithParamInterface<Status> {};

// No event is let through here: the entries at now would fire at a tick.
TEST_P(RowStatusTest, ShowsTheStateThenTheTime) {
    writeSchedule({{"条目", GetParam().time}});
    start();
    // Set directly, so that a case can combine either flag with a past or future time without a
    // firing.
    form->itms.mark(0, GetParam().done);
    showForm();
    click(rowCentre(0));
    EXPECT_EQ(form->curidx, 0);
    EXPECT_EQ(panel(1), QString::fromUtf8(GetParam().text));
}

// The clock is at 12:00:00, and an entry at exactly that moment counts as past. One millisecond
// later it is still ahead, though its text, printed to the second, shows the same 12:00:00.
INSTANTIATE_TEST_SUITE_P(RowCommands, RowStatusTest,
                         ::testing::Values(Status{"AnnouncedAndPast", FormFixture::at(11, 0), true,
                                                  "  状态:已经报时 2026-12-15 11:00:00"},
                                           Status{"AnnouncedAndAhead", FormFixture::at(13, 0), true,
                                                  "  状态:已经报时 2026-12-15 13:00:00"},
                                           Status{"Past", FormFixture::at(11, 0), false,
                                                  "  状态:已经过去，没有报时 2026-12-15 11:00:00"},
                                           Status{"AtNow", FormFixture::at(12, 0), false,
                                                  "  状态:已经过去，没有报时 2026-12-15 12:00:00"},
                                           Status{"AMillisecondAhead", FormFixture::at(12, 0, 0, 1),
                                                  false, "  状态:还未报时 2026-12-15 12:00:00"},
                                           Status{"Ahead", FormFixture::at(13, 0), false,
                                                  "  状态:还未报时 2026-12-15 13:00:00"},
                                           Status{"AnotherDay",
                                                  encodeDateTime({2027, 1, 5, 8, 30, 9}), false,
                                                  "  状态:还未报时 2027-01-05 08:30:09"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RowCommandsTest, AClickOnEmptySpaceKeepsTheStatusText) {
    startWithThree();
    showForm();
    click(rowCentre(1));
    const QString shown = panel(1);
    // Without a text from the first click there would be nothing for the second one to keep.
    ASSERT_EQ(shown, "  状态:还未报时 2026-12-15 13:00:00");
    click(emptySpot());
    EXPECT_EQ(form->curidx, -1);
    EXPECT_EQ(panel(1), shown);
}

struct Refusal {
    const char* name;
    QMessageBox::StandardButton answer;
};

class DeleteRefusedTest : public RowCommandsTest, public ::testing::WithParamInterface<Refusal> {};

// The row becomes current before the question is answered, so curidx is 1 even after a refusal.
// The draft in Edit1 and isnew show that the input fields are left alone too.
TEST_P(DeleteRefusedTest, ChangesNothingButTheCurrentRow) {
    startWithThree();
    form->Edit1->setText("草稿");
    const std::string file = readBytes(bsdat());
    const std::vector<std::string> entries = images();
    const std::vector<RowImage> pictures = rowImages();
    ModalAnswerer boxes({GetParam().answer});
    run(form->N2, 1);

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "真的要删除？");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Question);
    EXPECT_EQ(form->curidx, 1);
    EXPECT_EQ(images(), entries);
    EXPECT_EQ(rowImages(), pictures);
    EXPECT_EQ(caption(1), "乙");
    EXPECT_EQ(readBytes(bsdat()), file);
    EXPECT_TRUE(form->isnew);
    EXPECT_EQ(form->Edit1->text(), "草稿");
}

INSTANTIATE_TEST_SUITE_P(RowCommands, DeleteRefusedTest,
                         ::testing::Values(Refusal{"No", QMessageBox::No},
                                           Refusal{"Escape", QMessageBox::Escape},
                                           Refusal{"Closed", QMessageBox::NoButton}),
                         [](const auto& p) { return std::string(p.param.name); });

// `left` and `done` run in parallel: done[i] is the flag expected of the entry titled left[i]
// after the deletion.
struct Deletion {
    const char* name;
    int entries; // the first of 甲 乙 丙
    int row;
    std::vector<std::string> left;
    std::vector<bool> done;
};

class DeleteTest : public RowCommandsTest, public ::testing::WithParamInterface<Deletion> {};

// 丙 is marked announced first, so its flag and picture must move with it.
TEST_P(DeleteTest, RemovesTheRowAndItsEntryAndRewritesTheFile) {
    const Deletion& c = GetParam();
    std::vector<Entry> all{{"甲", at(8, 0)}, {"乙", at(13, 0)}, {"丙", at(14, 0)}};
    all.resize(static_cast<std::size_t>(c.entries));
    writeSchedule(all);
    start();
    // With fewer entries there is no row 2 to mark.
    if (c.entries == 3) {
        run(form->N3, 2);
    }
    form->Edit1->setText("草稿");
    ModalAnswerer boxes({QMessageBox::Yes});
    run(form->N2, c.row);

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(titles(), c.left);
    // Asserted, not just expected, because the loop below uses the same indexes for rows and
    // entries.
    ASSERT_EQ(form->rows().rowCount(), static_cast<int>(c.left.size()));
    for (std::size_t i = 0; i < c.left.size(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(toAnsi(caption(row)).bytes(), c.left[i]);
        EXPECT_EQ(form->itms[i].done, c.done[i]) << c.left[i];
        // A flag or a time that has passed gives the past picture. After the first row goes, 乙 at
        // 13:00 is pending, while 丙 at 14:00 shows as past because of its flag; 甲 at 8:00 is past
        // without one.
        EXPECT_EQ(image(row),
                  c.done[i] || form->itms[i].time <= clock.now() ? ImagePast : ImagePending);
    }
    // The current row keeps the number that was deleted and does not move to a neighbour: after
    // the last of three goes it is 2, while the rows left are 0 and 1.
    EXPECT_EQ(form->curidx, c.row);
    // The file is nothing but records of one size, so a deletion must also shorten it; two entries
    // left make 2 * Size bytes.
    EXPECT_EQ(std::filesystem::file_size(bsdat()), c.left.size() * RecordBytes::Size);
    EXPECT_EQ(storedTitles(bsdat()), c.left);
    EXPECT_TRUE(form->isnew);
    EXPECT_EQ(form->Edit1->text(), "草稿");
}

INSTANTIATE_TEST_SUITE_P(
    RowCommands, DeleteTest,
    ::testing::Values(Deletion{"TheOnlyRow", 1, 0, {}, {}},
                      Deletion{"TheFirstRow", 3, 0, gbk({"乙", "丙"}), {false, true}},
                      Deletion{"AMiddleRow", 3, 1, gbk({"甲", "丙"}), {false, true}},
                      Deletion{"TheLastRow", 3, 2, gbk({"甲", "乙"}), {false, false}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RowCommandsTest, EveryDeletionRewritesTheFile) {
    startWithThree();
    ModalAnswerer boxes({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
    // Row 0 is deleted each time, since the next entry moves up into it; the file is read after
    // each step, not just at the end.
    for (const auto& left : {gbk({"乙", "丙"}), gbk({"丙"}), std::vector<std::string>{}}) {
        run(form->N2, 0);
        EXPECT_EQ(storedTitles(bsdat()), left);
        EXPECT_EQ(form->curidx, 0);
    }
    // Deleting the last entry leaves an empty file, not a missing one: file_size would throw if
    // there were none.
    EXPECT_EQ(std::filesystem::file_size(bsdat()), 0u);
    EXPECT_EQ(form->rows().rowCount(), 0);
}

struct FiringDuringDelete {
    const char* name;
    int deleted;
    int firing; // the entry that falls due while the confirmation is open
};

class DeleteWhileFiringTest : public RowCommandsTest,
                              public ::testing::WithParamInterface<FiringDuringDelete> {};

// A firing changes an entry while the question is open, before and behind the chosen row in turn.
// The deletion must still hit the row chosen first, and the fired entry must keep its flag and
// picture.
TEST_P(DeleteWhileFiringTest, DeletesTheRowChosenBeforeTheBox) {
    const FiringDuringDelete& c = GetParam();
    std::vector<Entry> all{{"甲", at(14, 0)}, {"乙", at(15, 0)}, {"丙", at(16, 0)}};
    // Only this entry is near noon; the others are hours ahead and cannot fire during the test.
    all[static_cast<std::size_t>(c.firing)].time = at(12, 0, 3);
    writeSchedule(all);
    start();
    bool firedInside = false;
    ModalAnswerer boxes({QMessageBox::Yes}, [&](QMessageBox*) {
        // Nothing here calls the tick, so the flag can be set only by the event loop running under
        // the box. The result is kept because the wait may also end without a firing.
        spinUntil([&] { return form->itms[static_cast<std::size_t>(c.firing)].done; });
        firedInside = form->itms[static_cast<std::size_t>(c.firing)].done;
    });
    run(form->N2, c.deleted);

    ASSERT_TRUE(firedInside);
    std::vector<std::string> left = gbk({"甲", "乙", "丙"});
    left.erase(left.begin() + c.deleted);
    EXPECT_EQ(titles(), left);
    EXPECT_EQ(storedTitles(bsdat()), left);
    // An entry behind the deleted one moves up by one: deleting 0 with 2 firing leaves the fired
    // entry in row 1, while deleting 1 with 0 firing leaves it in row 0.
    const int fired = c.firing - (c.firing > c.deleted ? 1 : 0);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(form->itms[static_cast<std::size_t>(row)].done, row == fired);
        EXPECT_EQ(image(row), row == fired ? ImagePast : ImagePending);
    }
    EXPECT_EQ(form->curidx, c.deleted);
    EXPECT_EQ(player->calls.front(), "Open /tones/bell.wav");
}

INSTANTIATE_TEST_SUITE_P(RowCommands, DeleteWhileFiringTest,
                         ::testing::Values(FiringDuringDelete{"AnEntryBefore", 1, 0},
                                           FiringDuringDelete{"AnEntryBehind", 0, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Marking {
    const char* name;
    // A pointer to member, because the cases are built before any form exists to take the action
    // from.
    QAction* TForm1::*command;
    TDateTime time;
    RowImage image;
    bool done;
};

class MarkTest : public RowCommandsTest, public ::testing::WithParamInterface<Marking> {};

TEST_P(MarkTest, SetsPictureAndFlagAndWritesNothing) {
    const Marking& c = GetParam();
    writeSchedule({{"甲", at(8, 0)}, {"乙", c.time}, {"丙", at(14, 0)}});
    start();
    // Starting from the opposite flag means the command has to change it to pass.
    form->itms.mark(1, !c.done);
    // A text the form would not write itself, so any change to the panel shows.
    form->StatusBar1->setPanelText(1, "原样");
    form->Edit1->setText("草稿");
    const FileState file(bsdat());
    std::vector<std::string> others = images();
    // The marked row is taken out on both sides, so that the comparison covers just the entries
    // that must not change.
    others.erase(others.begin() + 1);
    const RowImage first = image(0);
    const RowImage last = image(2);

    run(form.get()->*c.command, 1);

    EXPECT_EQ(image(1), c.image);
    EXPECT_EQ(form->itms[1].done, c.done);
    EXPECT_EQ(form->curidx, 1);
    std::vector<std::string> now = images();
    now.erase(now.begin() + 1);
    EXPECT_EQ(now, others);
    EXPECT_EQ(image(0), first);
    EXPECT_EQ(image(2), last);
    EXPECT_EQ(FileState(bsdat()), file);
    EXPECT_EQ(panel(1), "原样");
    EXPECT_EQ(form->Edit1->text(), "草稿");
    EXPECT_TRUE(form->isnew);
}

// Marking sets the picture from the flag alone: an entry at 11:00 marked not announced turns
// pending, although it is past at noon. A schedule just loaded judges by the time as well, as
// DeleteTest shows.
INSTANTIATE_TEST_SUITE_P(
    RowCommands, MarkTest,
    ::testing::Values(
        Marking{"AnnouncedWhenPast", &TForm1::N3, FormFixture::at(11, 0), ImagePast, true},
        Marking{"AnnouncedWhenAhead", &TForm1::N3, FormFixture::at(13, 0), ImagePast, true},
        Marking{"NotAnnouncedWhenPast", &TForm1::N7, FormFixture::at(11, 0), ImagePending, false},
        Marking{"NotAnnouncedWhenAhead", &TForm1::N7, FormFixture::at(13, 0), ImagePending, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct Again {
    const char* name;
    TDateTime clockAfter; // the clock at the tick after the mark
    bool firesAgain;
};

class MarkedPendingAgainTest : public RowCommandsTest,
                               public ::testing::WithParamInterface<Again> {};

// The entry is due at 12:00:02 and fires at the first tick, at 12:00:00. Once marked pending it
// fires again at 12:00:07, five seconds late, but no longer at 12:00:08.
TEST_P(MarkedPendingAgainTest, FiresAgainOnlyInsideItsWindow) {
    writeSchedule({{"喝水", at(12, 0, 2)}});
    start();
    form->Timer1Timer();
    ASSERT_TRUE(form->itms[0].done);
    // The first firing has already made calls, so only a growing count proves a second one.
    const std::size_t calls = player->calls.size();

    run(form->N7, 0);
    EXPECT_EQ(image(0), ImagePending);
    clock.set(GetParam().clockAfter);
    form->Timer1Timer();
    EXPECT_EQ(form->itms[0].done, GetParam().firesAgain);
    EXPECT_EQ(player->calls.size() > calls, GetParam().firesAgain);
    EXPECT_EQ(image(0), GetParam().firesAgain ? ImagePast : ImagePending);
}

INSTANTIATE_TEST_SUITE_P(
    RowCommands, MarkedPendingAgainTest,
    ::testing::Values(Again{"InsideTheWindow", FormFixture::at(12, 0, 7), true},
                      Again{"PastTheWindow", FormFixture::at(12, 0, 8), false}),
    [](const auto& p) { return std::string(p.param.name); });

// The flag alone holds this entry back: in DeleteWhileFiringTest one with the same time fires
// without the clock being set.
TEST_F(RowCommandsTest, AnEntryMarkedAnnouncedIsNotPlayed) {
    writeSchedule({{"喝水", at(12, 0, 3)}});
    start();
    run(form->N3, 0);
    form->Timer1Timer();
    EXPECT_TRUE(player->calls.empty());
    EXPECT_EQ(image(0), ImagePast);
}

struct Unselected {
    const char* name;
    QAction* TForm1::*command;
};

class NoRowSelectedTest : public RowCommandsTest,
                          public ::testing::WithParamInterface<Unselected> {};

TEST_P(NoRowSelectedTest, OnlySetsTheCurrentRowToNone) {
    startWithThree();
    // Leaves edit mode on and the fields filled from row 1, so that a command which reset them or
    // went back to a new entry would be noticed.
    run(form->N1, 1);
    ASSERT_FALSE(form->isnew);
    form->StatusBar1->setPanelText(1, "原样");
    const FileState file(bsdat());
    const std::vector<std::string> entries = images();
    const std::vector<RowImage> pictures = rowImages();
    const QString title = form->Edit1->text();
    const TDateTime picked = form->DateTimePicker1->dateTime();
    // The delete command must not even ask when no row is selected, so the list of boxes seen has
    // to stay empty.
    ModalAnswerer boxes({});

    run(form.get()->*GetParam().command, -1);

    EXPECT_EQ(form->curidx, -1);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_EQ(images(), entries);
    EXPECT_EQ(rowImages(), pictures);
    EXPECT_EQ(FileState(bsdat()), file);
    EXPECT_EQ(panel(1), "原样");
    EXPECT_EQ(form->Edit1->text(), title);
    // The time is a floating-point number, hence the comparison that allows for rounding in the
    // last places.
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), picked);
    EXPECT_FALSE(form->isnew);
}

INSTANTIATE_TEST_SUITE_P(RowCommands, NoRowSelectedTest,
                         ::testing::Values(Unselected{"Modify", &TForm1::N1},
                                           Unselected{"Delete", &TForm1::N2},
                                           Unselected{"MarkAnnounced", &TForm1::N3},
                                           Unselected{"MarkNotAnnounced", &TForm1::N7}),
                         [](const auto& p) { return std::string(p.param.name); });

class ContextMenuTest : public RowCommandsTest, public ::testing::WithParamInterface<Clicked> {};

TEST_P(ContextMenuTest, ARightClickAnywhereInTheListOpensTheRowMenu) {
    startWithThree();
    showForm();
    int requests = 0;
    // The toolkit sends this signal only under the custom context menu policy, so the count also
    // shows that the list uses it and asks once per click.
    QObject::connect(form->ListView1, &QWidget::customContextMenuRequested, [&] { ++requests; });
    ASSERT_FALSE(form->PopupMenu1->isVisible());
    click(GetParam().row < 0 ? emptySpot() : rowCentre(GetParam().row), Qt::RightButton);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    // The right click selects like a left one, so the menu's commands act on the row under the
    // pointer, and over empty space on none.
    EXPECT_EQ(form->ListView1->ItemIndex(), GetParam().row);
    // An open popup holds the mouse and keyboard, so it is closed before the test ends.
    form->PopupMenu1->close();
    EXPECT_FALSE(form->PopupMenu1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(RowCommands, ContextMenuTest,
                         ::testing::Values(Clicked{"OverARow", 1}, Clicked{"OverEmptySpace", -1}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
