// The material library: what it lists from the program folder's "Library", and what OK,
// a double click and cancel give back.

#include <QListWidget>
#include <QTest>

#include "frameweaver/ui/MaterialLibraryDialog.h"
#include "platform/qt/QtText.h"
#include "tests/frameweaver/ui/DialogTest.h"
#include "tests/support/TempFolder.h"

namespace {

// Buttons are clicked by position within the dialog, so moving one in its layout means changing
// the point here.
constexpr QPoint LIBRARY_OK{80, 285};
constexpr QPoint CANCEL_BUTTON{190, 285};

class MaterialLibraryDialogTest : public testing_support::DialogTest {
 protected:
  // Names are relative to "Library". The content is a dummy "x", so these tests cover listing by
  // file name, not decoding.
  void Fill(std::initializer_list<const char*> names) {
    for (const char* name : names) folder_.WriteText(std::string("Library/") + name, "x");
  }
  // Found by object name: findChild gives null if the dialog's list is called anything else, and
  // callers use the result unchecked.
  static QListWidget* List(QWidget& dialog) { return dialog.findChild<QListWidget*>(QStringLiteral("library")); }
  static QStringList Lines(QWidget& dialog) {
    QStringList lines;
    for (int i = 0; i < List(dialog)->count(); ++i) lines << List(dialog)->item(i)->text();
    return lines;
  }

  testing_support::TempFolder folder_;
};

// Order ignores case: by character code "D.JPG" would come before "a.mp3", but here it follows
// "b.jpg". "c.txt" is left out by its extension though it lies in the same folder, and "e.jpg"
// because subfolders are not searched.
TEST_F(MaterialLibraryDialogTest, ListsThePicturesAndSoundsSorted) {
  Fill({"b.jpg", "a.mp3", "c.txt", "D.JPG", "曲.mp3"});
  folder_.WriteText("Library/sub/e.jpg", "x");
  CMaterialLibraryDialog dialog(folder_.Path());
  EXPECT_EQ(Lines(dialog), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.jpg"),
                                        QStringLiteral("D.JPG"), platform::ToQString("曲.mp3")}));
}

TEST_F(MaterialLibraryDialogTest, MissingFolderGivesAnEmptyList) {
  // Fill is not called, so nothing has been written under "Library" in the temp folder.
  CMaterialLibraryDialog dialog(folder_.Path());
  EXPECT_EQ(List(dialog)->count(), 0);
  dialog.show();
  ClickAt(dialog, LIBRARY_OK);
  ASSERT_TRUE(WaitUntilClosed(dialog));
  EXPECT_EQ(dialog.ChosenName(), "");
}

TEST_F(MaterialLibraryDialogTest, OkAndDoubleClickGiveTheSelectedNameAndCancelNone) {
  Fill({"b.jpg", "a.mp3", "曲.mp3"});
  {
    CMaterialLibraryDialog dialog(folder_.Path());
    Screenshot(dialog, QStringLiteral("material-library"));
    // Rows follow the sorted order, not the order given to Fill: 0 is "a.mp3", 1 "b.jpg", 2
    // "曲.mp3".
    List(dialog)->setCurrentRow(2);
    ClickAt(dialog, LIBRARY_OK);
    ASSERT_TRUE(WaitUntilClosed(dialog));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenName(), "曲.mp3");
  }
  {
    CMaterialLibraryDialog dialog(folder_.Path());
    dialog.show();
    QListWidget* list = List(dialog);
    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself.
    QRect line = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
    ASSERT_TRUE(WaitUntilClosed(dialog));
    EXPECT_EQ(dialog.ChosenName(), "b.jpg");
  }
  {
    CMaterialLibraryDialog dialog(folder_.Path());
    dialog.show();
    // A row is selected first, so the empty name below shows that cancel drops a selection, not
    // that there was none.
    List(dialog)->setCurrentRow(0);
    ClickAt(dialog, CANCEL_BUTTON);
    ASSERT_TRUE(WaitUntilClosed(dialog));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.ChosenName(), "");
  }
}

}  // namespace
