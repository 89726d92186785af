// The repeat, length and effects dialogs, opened from the main window and driven by keyboard
// and mouse: the rows they open on, the values they hand back, and screenshots of each.

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

#include <cstring>
#include <functional>

#include "tests/common/WaveFixtures.h"
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"
#include "tonesmith/EffectChain.h"
#include "tonesmith/ui/EffectDlg.h"
#include "tonesmith/ui/RepeatDlg.h"
#include "tonesmith/ui/SliderValueDlg.h"

namespace {

using wave_fixtures::Samples16;

// Drives each setting dialog through its main window button. A test queues its answer before the
// click, lets the dialog hand its values back, then reads them from the window's settings. The
// helpers use ASSERT macros, which leave only the helper and not the calling test.
class SettingDialogsTest : public TonesmithWindowFixture {
 protected:
  // Opens the dialog of a main window button, runs answer in it and returns once it closed.
  template <typename Dialog>
  void InDialog(int button, std::function<void(Dialog& dialog)> answer) {
    // A failed ASSERT inside the callback returns from the callback alone. The flag then stays
    // false, as it does when no dialog opens at all, and the check after the click reports it.
    bool answered = false;
    WhenDialogOpens([&](QWidget& dialog) {
      auto* typed = dynamic_cast<Dialog*>(&dialog);
      ASSERT_NE(typed, nullptr);
      answer(*typed);
      answered = true;
    });
    ClickButton(button);
    EXPECT_TRUE(answered);
  }
  static void Update(QWidget& dialog, QPoint middle) { ClickAt(dialog, middle); }
  // Picks a row of a drop-down list from the keyboard: to the top, then down.
  static void PickRow(QComboBox& list, int row) {
    list.setFocus();
    // Key presses move relative to the current row, so Home gives a known start: row 2 is Home,
    // Down, Down whatever was selected before.
    QTest::keyClick(&list, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(&list, Qt::Key_Down);
  }
  // The result equals the chain run directly on the settings the window holds.
  void ExpectResultOfCurrentSettings() {
    // The window computes its result in the background, so reading it without waiting could find
    // none.
    WaitForResult();
    ASSERT_NE(window_->Result(), nullptr);
    std::optional<CWaveSound> direct = ApplyEffects(*window_->Source(), window_->Settings());
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(Samples16(*window_->Result()), Samples16(*direct));
  }
  void LoadTone() {
    LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410)));
    ASSERT_NE(window_->Source(), nullptr);
  }

  // The update button sits at a different place in each dialog, so these points must follow the
  // dialogs' layouts; a click beside the button would leave the dialog open.
  inline static const QPoint EFFECTS_UPDATE = Middle(200, 120, 303, 150);
  inline static const QPoint REPEAT_UPDATE = Middle(200, 100, 303, 130);
  inline static const QPoint LENGTH_UPDATE = Middle(250, 100, 353, 130);
};

TEST_F(SettingDialogsTest, TheEffectsDialogOpensOnTheRowsThatMatchAndOnNoneWhenNoneDoes) {
  struct Case {
    const char* name;
    int32_t first, second, kind;     // equaliser
    double delay, gain;              // reverb
    int32_t taps;
    int32_t reverse;
    int equaliser, reverb, special;  // the rows it opens on, -1 none
  };
  // The last three numbers follow from the settings before them. In "bass as a band" the kind is 2
  // where the bass row has 0, the taps are 3 where the weak row has 2, and reverse is 2, which
  // neither row stands for, so all three lists open on -1.
  const Case cases[] = {
      {"defaults", 0, 0, 3, 0.0, 1.0, 0, 0, 0, 0, 0},
      {"bass, weak, reverse", 0, 500, 0, 0.1, 0.3, 2, 1, 1, 1, 1},
      {"middle, strong", 1000, 3000, 2, 0.2, 0.7, 4, 0, 2, 2, 0},
      {"treble", 8000, 0, 1, 0.0, 1.0, 0, 0, 3, 0, 0},
      // Each group with one value off its row's: no row.
      {"bass as a band", 0, 500, 2, 0.1, 0.3, 3, 2, -1, -1, -1},
      {"middle at 2000", 1000, 2000, 2, 0.2, 0.3, 4, 0, -1, -1, 0},
      {"no reverb of gain 0.5", 0, 0, 3, 0.0, 0.5, 0, 1, 0, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectSettings settings = DefaultEffectSettings();
    settings.filter_first = c.first;
    settings.filter_second = c.second;
    settings.filter_kind = c.kind;
    settings.reverb_delay = c.delay;
    settings.reverb_gain = c.gain;
    settings.reverb_taps = c.taps;
    settings.reverse = c.reverse;
    // The settings have to be in "setup.ini" before the window opens, since that is where it takes
    // them from at start-up.
    WriteSetup(settings);
    OpenWindow();
    InDialog<CEffectDlg>(CTonesmithDlg::EFFECTS_BUTTON, [&](CEffectDlg& dialog) {
      EXPECT_EQ(dialog.Equaliser()->currentIndex(), c.equaliser);
      EXPECT_EQ(dialog.Reverb()->currentIndex(), c.reverb);
      EXPECT_EQ(dialog.Special()->currentIndex(), c.special);
      // The loop variable is a reference into the array, so comparing addresses picks out the
      // second case and takes one screenshot.
      if (&c == &cases[1]) Screenshot(dialog, "tonesmith-effects");
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // Esc keeps what the dialog opened with.
    EXPECT_EQ(std::memcmp(&window_->Settings(), &settings, sizeof settings), 0);
    // Shutting down writes "setup.ini", so this window must be gone before the next case writes
    // its own settings there.
    window_.reset();
  }
}

TEST_F(SettingDialogsTest, RowsPickedInTheEffectsDialogBecomeTheSettingsAndTheResult) {
  OpenWindow();
  LoadTone();
  InDialog<CEffectDlg>(CTonesmithDlg::EFFECTS_BUTTON, [](CEffectDlg& dialog) {
    PickRow(*dialog.Equaliser(), 2);
    PickRow(*dialog.Reverb(), 1);
    PickRow(*dialog.Special(), 1);
    Update(dialog, EFFECTS_UPDATE);
  });
  const EffectSettings& settings = window_->Settings();
  EXPECT_EQ(settings.filter_first, 1000);
  EXPECT_EQ(settings.filter_second, 3000);
  EXPECT_EQ(settings.filter_kind, 2);
  // Exact comparison of doubles works here only while the row hands over the same constants, 0.1
  // and 0.3, without arithmetic on them.
  EXPECT_EQ(settings.reverb_delay, 0.1);
  EXPECT_EQ(settings.reverb_gain, 0.3);
  EXPECT_EQ(settings.reverb_taps, 2);
  EXPECT_EQ(settings.reverse, 1);
  ExpectResultOfCurrentSettings();

  // Opened again, the dialog shows the rows just picked.
  InDialog<CEffectDlg>(CTonesmithDlg::EFFECTS_BUTTON, [](CEffectDlg& dialog) {
    EXPECT_EQ(dialog.Equaliser()->currentIndex(), 2);
    EXPECT_EQ(dialog.Reverb()->currentIndex(), 1);
    EXPECT_EQ(dialog.Special()->currentIndex(), 1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
}

TEST_F(SettingDialogsTest, TheRepeatDialogTakesCountsOneToSixAndEachOfTheFivePatterns) {
  OpenWindow();
  LoadTone();
  struct Case {
    int ups, downs;  // arrow presses on the count, from where the dialog opens
    int row;
    int32_t count;
    int32_t pattern;
  };
  // The cases build on each other and must stay in this order. The count starts at 1 and one press
  // each takes it to 2, 3, 4 and 5; five more presses would make 10 but stop at 6, and nine down
  // from there stop at 1.
  const Case cases[] = {
      {0, 0, 0, 1, REPEAT_RISING},  {1, 0, 1, 2, REPEAT_GROWING}, {1, 0, 2, 3, REPEAT_SAME},
      {1, 0, 3, 4, REPEAT_FADING},  {1, 0, 4, 5, REPEAT_FALLING},
      {5, 0, 2, 6, REPEAT_SAME},    // stops at 6
      {0, 9, 0, 1, REPEAT_RISING},  // and at 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    InDialog<CRepeatDlg>(CTonesmithDlg::REPEAT_BUTTON, [&](CRepeatDlg& dialog) {
      // Arrow keys have to reach the count first; picking the pattern row afterwards moves the
      // focus to the list.
      dialog.Count()->setFocus();
      for (int i = 0; i < c.ups; ++i) QTest::keyClick(dialog.Count(), Qt::Key_Up);
      for (int i = 0; i < c.downs; ++i) QTest::keyClick(dialog.Count(), Qt::Key_Down);
      PickRow(*dialog.Patterns(), c.row);
      if (c.count == 6) Screenshot(dialog, "tonesmith-repeat");
      Update(dialog, REPEAT_UPDATE);
    });
    EXPECT_EQ(window_->Settings().repeat_count, c.count);
    EXPECT_EQ(window_->Settings().repeat_pattern, c.pattern);
    // The dialog opens again on what it handed back.
    InDialog<CRepeatDlg>(CTonesmithDlg::REPEAT_BUTTON, [&](CRepeatDlg& dialog) {
      EXPECT_EQ(dialog.Count()->value(), c.count);
      EXPECT_EQ(dialog.Patterns()->currentIndex(), c.row);
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
  }
  // Only the settings of the last case, one repeat with the rising pattern, are compared with a
  // direct run of the chain.
  ExpectResultOfCurrentSettings();
}

TEST_F(SettingDialogsTest, TheRepeatDialogSelectsNoPatternThatNoRowHas) {
  EffectSettings settings = DefaultEffectSettings();
  // The five rows cannot produce a 9, so it is brought in through "setup.ini". The list must then
  // show no selection instead of falling back to a row.
  settings.repeat_pattern = 9;
  WriteSetup(settings);
  OpenWindow();
  InDialog<CRepeatDlg>(CTonesmithDlg::REPEAT_BUTTON, [](CRepeatDlg& dialog) {
    EXPECT_EQ(dialog.Patterns()->currentIndex(), -1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
}

TEST_F(SettingDialogsTest, TheLengthDialogRunsFrom50To200PercentWithSliderAndEditTogether) {
  OpenWindow();
  LoadTone();
  struct Case {
    const char* name;
    std::function<void(CSliderValueDlg&)> input;
    int32_t length;
  };
  // Ctrl+A selects the number already there, so the typed digits replace it and are not added to
  // it. The pointer may be captured because the text is a string literal, which lives as long as
  // the program.
  auto typed = [](const char* text) {
    return [text](CSliderValueDlg& dialog) {
      dialog.UpDown()->setFocus();
      QTest::keyClick(dialog.UpDown(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(dialog.UpDown(), text);
    };
  };
  auto sliderKey = [](Qt::Key key) {
    return [key](CSliderValueDlg& dialog) {
      dialog.Slider()->setFocus();
      QTest::keyClick(dialog.Slider(), key);
    };
  };
  // Order matters here too, as each dialog opens on the length the last one handed back: one step
  // left gives 149 only after 150 was typed. From 149, sixty steps up would reach 209 but stop at
  // 200.
  const Case cases[] = {
      {"slider to its left end", sliderKey(Qt::Key_Home), 50},
      {"slider to its right end", sliderKey(Qt::Key_End), 200},
      {"typed", typed("150"), 150},
      {"slider one step left", sliderKey(Qt::Key_Left), 149},
      {"up past the top", [](CSliderValueDlg& dialog) {
         dialog.UpDown()->setFocus();
         for (int i = 0; i < 60; ++i) QTest::keyClick(dialog.UpDown(), Qt::Key_Up);
       }, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InDialog<CSliderValueDlg>(CTonesmithDlg::LENGTH_BUTTON, [&](CSliderValueDlg& dialog) {
      c.input(dialog);
      // Both controls are read before the update click, so the one that was not touched must
      // already have followed the other.
      EXPECT_EQ(dialog.Slider()->value(), c.length);
      EXPECT_EQ(dialog.UpDown()->value(), c.length);
      if (c.length == 150) Screenshot(dialog, "tonesmith-length");
      Update(dialog, LENGTH_UPDATE);
    });
    EXPECT_EQ(window_->Settings().length, c.length);
  }
  ExpectResultOfCurrentSettings();
  // Twice the length of the 4410-frame tone, to within the stretch's granularity.
  EXPECT_NEAR(static_cast<double>(window_->Result()->Frames()), 4410 * 2.0, 4410 * 0.05);
}

}  // namespace
