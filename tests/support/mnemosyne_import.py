#!/usr/bin/python3
# Imports a tab-separated file with Mnemosyne's own importer, the way its
# "Import" menu does, into a new collection in a folder of its own, and prints
# what came of it as JSON on the standard output:
#   {"errors": [...], "information": [...],
#    "facts": [{"f": ..., "p_1": ..., "m_1": ..., "n": ...}, ...]}
# the facts in the order the importer added them, a key the fact does not
# hold (Mnemosyne stores no empty field) as "".
#
#   mnemosyne_import.py FILE DATA_FOLDER
#
# Run with Debian's /usr/bin/python3, whose dist-packages hold the mnemosyne
# package. Exit status 0 after an import (errors or not), 3 when Mnemosyne
# cannot be imported, 2 on a wrong command line.
import json
import os
import sys


def main():
    if len(sys.argv) != 3:
        print("usage: mnemosyne_import.py FILE DATA_FOLDER", file=sys.stderr)
        return 2
    path, data_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    # Mnemosyne looks for an older installation and its settings under the
    # home folder: the test's own folder stands in for it.
    os.environ["HOME"] = data_dir
    os.environ["XDG_DATA_HOME"] = data_dir
    os.environ["XDG_CONFIG_HOME"] = data_dir
    try:
        from mnemosyne.script import Mnemosyne
    except ImportError as e:
        print("no mnemosyne: %s" % e, file=sys.stderr)
        return 3

    m = Mnemosyne(data_dir)
    try:
        errors, information = [], []
        widget = m.main_widget()
        widget.show_error = errors.append
        widget.show_information = information.append
        tsv = [f for f in m.component_manager.all("file_format")
               if type(f).__name__ == "Tsv"]
        if len(tsv) != 1:
            print("no tab-separated file format among Mnemosyne's", file=sys.stderr)
            return 1
        tsv[0].do_import(path)
        db = m.database()
        facts = []
        for (_id,) in db.con.execute("select _id from facts order by _id").fetchall():
            data = db.fact(_id, is_id_internal=True).data
            facts.append({key: data.get(key, "") for key in ("f", "p_1", "m_1", "n")})
        json.dump({"errors": errors, "information": information, "facts": facts},
                  sys.stdout, ensure_ascii=False)
        sys.stdout.write("\n")
    finally:
        m.finalise()
    return 0


if __name__ == "__main__":
    sys.exit(main())
