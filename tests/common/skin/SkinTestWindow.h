#pragma once
// What every skin test starts from: the application, the bitmaps the build drew, and a
// window to put controls on; every skin table is emptied afterwards.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinButtonBar.h"
#include "common/skin/SkinPanelTable.h"
#include "tests/support/QtTestApplication.h"

class SkinTestWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    SetSkinFolder(SKIN_FOLDER);
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 200);
  }
  void TearDown() override {
    CSkinButtonBar::DialogTable().FreeAll();
    CSkinButtonBar::WindowTable().FreeAll();
    CSkinPanelTable::Instance().FreeAll();
  }

  std::unique_ptr<QWidget> window_;
};
