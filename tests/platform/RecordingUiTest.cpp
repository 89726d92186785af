#include "platform/ui/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingUi, AnswersFromItsScriptThenWithTheSafeDefault) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  ui.questionAnswers = {true};
  ui.folderAnswers = {std::string("/data")};

  platform::Ui& current = platform::CurrentUi();
  current.ShowMessage("msg", platform::MessageStyle::SystemModal);
  EXPECT_TRUE(current.Question("q1"));
  // The one scripted answer went to q1, so q2 gets false; a folder or file dialog without a
  // scripted answer gets nullopt.
  EXPECT_FALSE(current.Question("q2"));
  EXPECT_EQ(current.BrowseFolder("/", "t"), std::optional<std::string>("/data"));
  EXPECT_EQ(current.BrowseFolder("/", "t"), std::nullopt);
  EXPECT_EQ(current.OpenFileDialog({}), std::nullopt);

  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].style, platform::MessageStyle::SystemModal);
  EXPECT_EQ(ui.questions, (std::vector<std::string>{"q1", "q2"}));
}

TEST(RecordingUi, ScopeRestoresThePreviousService) {
  platform::RecordingUi outer, inner;
  platform::ScopedUi a(outer);
  {
    platform::ScopedUi b(inner);
    platform::CurrentUi().SetTitle("inner");
  }
  platform::CurrentUi().SetTitle("outer");
  EXPECT_EQ(inner.titles, std::vector<std::string>{"inner"});
  EXPECT_EQ(outer.titles, std::vector<std::string>{"outer"});
}

}  // namespace
