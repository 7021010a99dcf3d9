# tests of the widgets part
kwillo_test(tst_pictures SOURCES tst_pictures.cpp LIBS ui_widgets)
kwillo_test(tst_picturebutton SOURCES tst_picturebutton.cpp LIBS ui_widgets)
kwillo_test(tst_clockpanel SOURCES tst_clockpanel.cpp LIBS ui_widgets)
kwillo_test(tst_skinstyle SOURCES tst_skinstyle.cpp LIBS ui_widgets)
kwillo_test(tst_dialogs SOURCES tst_dialogs.cpp LIBS ui_widgets)
