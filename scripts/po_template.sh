# shellcheck shell=bash
# Sourced by scripts/update-po.sh and the catalogue's test: the template of the texts, made
# from the code as xgettext finds them at the calls of Tr, TrPlural, N_ and NP_
# (src/common/texts.h), on standard output. The same code gives the same bytes.
ravelin_po_template() {
  (
    cd "$RAVELIN_ROOT" || exit
    find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
      xgettext --files-from=- --output=- --language=C++ --qt --from-code=UTF-8 \
        --keyword= --keyword=Tr:2 --keyword=TrPlural:2,3 --keyword=N_:1 --keyword=NP_:1,2 \
        --flag=Fill:1:qt-format --flag=Tr:2:pass-qt-format --flag=TrPlural:2:pass-qt-format --flag=TrPlural:3:pass-qt-format --add-comments=TRANSLATORS: --add-location=file --no-wrap \
        --sort-by-file --package-name=ravelin --msgid-bugs-address=https://github.com/ravelin/ravelin/issues |
      sed -e '/^"POT-Creation-Date: /d' \
        -e 's/^"Content-Type: text\/plain; charset=CHARSET\\n"$/"Content-Type: text\/plain; charset=UTF-8\\n"/'
  )
}
