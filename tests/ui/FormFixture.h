#pragma once

#include "tests/support/AnsiBytes.h"
#include "tests/support/FakeMediaPlayer.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteSchedule.h"
#include "ui/AnsiQt.h"
#include "ui/Unit1.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

// A form over a schedule in a temporary directory, with a clock the test sets
// and a player that records what it is asked.
class FormFixture : public ::testing::Test {
public:
    // A moment of the day the clock stands on.
    static TDateTime at(int hour, int minute, int second = 0, int msec = 0) {
        return encodeDateTime({2026, 12, 15, hour, minute, second, msec});
    }

protected:
    struct Entry {
        const char* title;
        TDateTime time;
        const char* ring = "/tones/bell.wav";
    };

    // Writes bs.dat as the program itself would have saved it today.
    void writeSchedule(const std::vector<Entry>& entries) {
        std::vector<ScheduleEntry> schedule;
        for (const Entry& e : entries) {
            schedule.push_back({e.title, e.time, e.ring});
        }
        ::writeSchedule(bsdat(), schedule, dateOf(clock.now()));
    }

    TForm1& start() {
        auto p = std::make_unique<FakeMediaPlayer>();
        p->position = playerPosition;
        player = p.get();
        form = std::make_unique<TForm1>(tmp.path().string() + "/", std::move(p), clock);
        // From here on every change of the list's model is checked against
        // the rules of Qt's item models; a broken one ends the test run.
        new QAbstractItemModelTester(
            &form->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal, &form->rows());
        return *form;
    }

    // Shows the window with its layout settled, without letting a timer run.
    void showForm() {
        form->Show();
        QCoreApplication::sendPostedEvents();
    }
    // Points of the list's viewport: the middle of a row, and a corner that
    // no row covers.
    QPoint rowCentre(int row) {
        return form->ListView1->visualRect(form->rows().index(row)).center();
    }
    QPoint emptySpot() {
        QWidget* viewport = form->ListView1->viewport();
        const QPoint p = viewport->rect().bottomRight() - QPoint(3, 3);
        EXPECT_FALSE(form->ListView1->indexAt(p).isValid());
        EXPECT_EQ(form->childAt(viewport->mapTo(form.get(), p)), viewport);
        return p;
    }

    std::string bsdat() const { return tmp.file("bs.dat"); }
    RowImage image(int row) { return form->rows().image(static_cast<std::size_t>(row)); }
    QString caption(int row) {
        return form->rows().data(form->rows().index(row), Qt::DisplayRole).toString();
    }
    QString panel(int i) { return form->StatusBar1->panelText(i); }

    TempDir tmp;
    SettableClock clock{at(12, 0)};
    std::int32_t playerPosition = 0;
    FakeMediaPlayer* player = nullptr;
    std::unique_ptr<TForm1> form;
};
