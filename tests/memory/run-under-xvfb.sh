#!/bin/sh
# Runs a test program on its own Xvfb server with Qt's X11 platform. xvfb-run -a takes the first
# free display from the number it starts at; starting at a random one keeps tests that start
# servers at the same moment (in parallel runs) from racing for the same number.
start=$(( $(od -An -N2 -tu2 /dev/urandom) % 5000 + 200 ))
exec xvfb-run -a -n "$start" -s "-screen 0 640x480x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$@"
