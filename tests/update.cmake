# Tests of the software update: the driver, its texts, the updater's log, the version
# numbers, the description dialog and the transfers.
velantoris_add_test(DownloadCURLTest SOURCES DownloadCURLTest.cpp)
