# The files an install puts below its prefix, one a line, sorted: what the
# install and package checks compare against. Sourced; needs $source_dir.
expected_layout() {
    {
        printf '%s\n' bin/textquarry bin/textquarry-cli \
            share/applications/textquarry.desktop \
            share/metainfo/example.velmorra.textquarry.metainfo.xml \
            share/man/man1/textquarry.1.gz share/man/man1/textquarry-cli.1.gz \
            share/bash-completion/completions/textquarry-cli \
            share/icons/hicolor/scalable/apps/textquarry.svg \
            share/textquarry/skins/slate.cjs
        local icon size sample
        for icon in "$source_dir"/packaging/icon/textquarry-*.png; do
            size=${icon##*-}
            size=${size%.png}
            echo "share/icons/hicolor/${size}x${size}/apps/textquarry.png"
        done
        for sample in "$source_dir"/samples/*; do
            echo "share/textquarry/Samples/${sample##*/}"
        done
    } | LC_ALL=C sort
}
