# shellcheck shell=bash
# Sourced by the script tests of ravelin-convert: histories they share, as printf formats.
# The names are for the scripts that source this file.
# shellcheck disable=SC2034
ivan=$(printf '\xc8\xe2\xe0\xed')  # "Ivan" in CP1251, as names come from Windows
lead='line1\r\nline2\r\nline3\r\nline4\r\nline5\r\n'  # the lines before the first message
# Two messages, one sent and one received with a CP1251 name, and what the conversion makes
# of them.
fox_history="${lead}"'--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n---<<<---\r\n#\xcb\xe8\xf1\xe0%%%%24.12.2007 18:06:10%%%%\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n'
fox_converted='-------------------------------------->-\r\nFox (18:05:33 24/12/2007)\r\nHello!\r\n--------------------------------------<-\r\n\xcb\xe8\xf1\xe0 (18:06:10 24/12/2007)\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n'
