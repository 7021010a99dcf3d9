# tests of the settings file
kwillo_test(tst_profilefile SOURCES tst_profilefile.cpp tst_tmpfs.h LIBS settings)
kwillo_test(tst_storedprops SOURCES tst_storedprops.cpp LIBS settings)
