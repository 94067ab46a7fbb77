#!/bin/sh
# Starts the installed program with its data in the user's own data folder: the program's folder under
# /usr cannot be written, and every user of the computer keeps a department of their own.
set -e
case " $* " in
*" --data-dir "*) exec /usr/lib/zbgl/zbgl "$@" ;;
*) exec /usr/lib/zbgl/zbgl --data-dir "${XDG_DATA_HOME:-$HOME/.local/share}/zbgl" "$@" ;;
esac
