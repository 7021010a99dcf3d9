# tests of the store part
kwillo_test(tst_textroutines SOURCES tst_textroutines.cpp LIBS textroutines)
kwillo_test(tst_cp1250 SOURCES tst_cp1250.cpp LIBS store)
kwillo_test(tst_entryrecord SOURCES tst_entryrecord.cpp LIBS store)
kwillo_test(tst_datascan SOURCES tst_datascan.cpp similar_names.h LIBS store)
kwillo_test(tst_datafile SOURCES tst_datafile.cpp tst_tmpfs.h LIBS store)
kwillo_test(tst_namelist SOURCES tst_namelist.cpp LIBS store)
kwillo_test(tst_entrystore SOURCES tst_entrystore.cpp tst_tmpfs.h LIBS store)
kwillo_test(tst_readfaults SOURCES tst_readfaults.cpp LIBS store ${CMAKE_DL_LIBS})
