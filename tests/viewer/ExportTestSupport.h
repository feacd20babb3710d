#pragma once
// Shared pieces of the export, copy and associate tests: a shown, active
// main window so that menu keys reach their commands, file bytes, and a
// file-size limit that makes writes fail part way.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// BGRA bytes of a level in which neighbouring pixels and rows differ in every
// channel, alpha included, so a row or byte out of place shows.
std::vector<uint8_t> PatternLevel(int width, int height);

// The names in a folder, sorted; a temporary left behind shows here.
std::vector<std::string> FolderNames(const std::string& folder);

class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs().Clear();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Loads the texture through the window's own open path (a picture once
    // it has arrived); no box expected.
    void Open(const std::string& path) {
        window.OpenFile(path);
        ASSERT_TRUE(AwaitPicture(window)) << path;
        ASSERT_TRUE(window.Loaded) << path;
        Dialogs().Clear();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&window, key, modifiers);
    }

    std::string StatusText() const { return window.PanelText(2).toStdString(); }

    TemporaryFolder folder;
    TRuvOruraz window;
};
