# end-to-end tests of the real main window
kwillo_test(tst_e2e_commands SOURCES tst_e2e_commands.cpp e2e_fixture.h LIBS ui)
