# tests of the popup menu and shortcut dispatch
kwillo_test(tst_popupmenu SOURCES tst_popupmenu.cpp LIBS ui_menu)
