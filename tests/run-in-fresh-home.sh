#!/bin/sh
# Runs a test program in a home folder of its own, emptied first, so that every run starts
# like a first start: no preferences folder, an empty Desktop.
rm -rf "$VELANTORIS_TEST_HOME"
mkdir -p "$VELANTORIS_TEST_HOME/config" "$VELANTORIS_TEST_HOME/Desktop"
exec "$@"
