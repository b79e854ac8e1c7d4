// A shown form with an empty main menu as its menu bar, for the menu tests.
#pragma once

#include "Forms.h"
#include "Menus.h"

#include <gtest/gtest.h>

class MenuFixture : public testing::Test {
protected:
    void SetUp() override {
        Application->CreateForm(form);
        menu = new TMainMenu(form);
        form->Menu = menu;
        form->Show();
    }
    void TearDown() override { Application->DestroyForms(); }
    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
};
