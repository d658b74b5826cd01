#!/usr/bin/python3
"""Writes the seeds of the page reader's fuzz target (fuzz/seeds/page_scan):
a small features database of 512-byte pages written by SQLite (Python's
sqlite3 module over the system's SQLite), whole and with one page destroyed
in each of the places that matter; with a wrong page number or page size
that SQLite reads past; with rows deleted, or bytes reserved at the end of
each page, and page 1 lost; and with transactions in its write-ahead log
(the target's second reading: a 4-byte big-endian length, that many bytes
of the file, then the log). Which page is which comes from SQLite's dbstat
table.

    /usr/bin/python3 tools/testdata/page_scan_seeds.py fuzz/seeds/page_scan
"""
import ctypes
import os
import sqlite3
import struct
import sys
import tempfile

SCHEMA = [
    "CREATE TABLE features (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, alphaname TEXT NOT NULL,"
    " featuretype TEXT NOT NULL, featuretypeidx INTEGER NOT NULL, extendeddata INTEGER NOT NULL DEFAULT 0,"
    " latitude REAL, longitude REAL, latdeg TEXT, latmin TEXT, latsec TEXT, latdir TEXT,"
    " longdeg TEXT, longmin TEXT, longsec TEXT, longdir TEXT, diameter REAL,"
    " comment TEXT, images INTEGER NOT NULL DEFAULT 0, notes INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE FeatureType (feature_type TEXT NOT NULL, \"index\" INTEGER NOT NULL)",
    "CREATE TABLE images (path TEXT NOT NULL, featurename TEXT, featuretype TEXT)",
    "CREATE TABLE usernotes (id INTEGER PRIMARY KEY AUTOINCREMENT, JD REAL, title TEXT,"
    " notes TEXT, featurename TEXT, featuretype TEXT)",
    "CREATE TABLE RuklChart (name TEXT NOT NULL, chart INTEGER NOT NULL)",
    "CREATE TABLE Eyepieces (telescope TEXT, eyepiece TEXT, telescopefl INTEGER,"
    " eyepiecefl INTEGER, eyepieceappfov INTEGER, power INTEGER, fov INTEGER,"
    " id INTEGER PRIMARY KEY AUTOINCREMENT)",
    "CREATE TABLE meteorshowers (mth INTEGER, description TEXT, startdate INTEGER,"
    " enddate INTEGER, maxstartdate INTEGER, maxenddate INTEGER, activity INTEGER, url TEXT)",
    "CREATE TABLE CatalogueStamp (digest TEXT NOT NULL)",
    "CREATE INDEX features_name ON features (name)",
]
PAGE = 512


def build(path):
    db = sqlite3.connect(path)
    db.execute(f"PRAGMA page_size = {PAGE}")
    for sql in SCHEMA:
        db.execute(sql)
    for i, kind in enumerate(["Craters", "Mare", "Lunar Property"]):
        db.execute("INSERT INTO FeatureType VALUES (?, ?)", (kind, i + 1))
    for n in range(24):
        own = n >= 12
        comment = ("Mine %02d " % n) * (70 if n == 17 else 10)
        db.execute("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                   " latdeg, latdir, diameter, comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   ("Hill %d" % n, "Hill %d" % n, "Lunar Property" if own else "Craters", 21 if own else 3,
                    n * 1.5 - 9, -n * 0.75, str(n), "N", 3 + n, comment))
    db.execute("INSERT INTO images VALUES ('/p/a.jpg', 'Hill 3', 'Craters')")
    db.execute("INSERT INTO usernotes (JD, title, notes, featurename, featuretype)"
               " VALUES (2460000.5, 'Seen', 'Bright', 'Hill 3', 'Craters')")
    db.execute("INSERT INTO RuklChart VALUES ('Hill 3', 31)")
    db.execute("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power, fov)"
               " VALUES ('Mine', 'Mine 20', 10000, 200, 60, 500, 720)")
    db.execute("INSERT INTO meteorshowers VALUES (8, 'Perseids', 1707, 2408, 1208, 1308, 2, '')")
    db.execute("INSERT INTO CatalogueStamp VALUES ('0123')")
    db.commit()
    pages = db.execute("SELECT pageno, pagetype, path FROM dbstat WHERE name = 'features'").fetchall()
    db.close()
    return pages


def deleted(path):
    """Deletes most of the user's features as a SQLite without secure delete
    (the upstream default) does: their pages go on the freelist unchanged."""
    db = sqlite3.connect(path)
    db.execute("PRAGMA secure_delete = OFF")
    db.execute("DELETE FROM features WHERE featuretypeidx = 21 AND id % 4 <> 0")
    db.commit()
    assert db.execute("PRAGMA freelist_count").fetchone()[0] > 0
    db.close()


def reserved(path, count):
    """Rewrites the file with `count` bytes reserved at the end of each page,
    through the C library (the module has no file control)."""
    lib = ctypes.CDLL("libsqlite3.so.0")
    db = ctypes.c_void_p()
    assert lib.sqlite3_open(path.encode(), ctypes.byref(db)) == 0
    n = ctypes.c_int(count)
    SQLITE_FCNTL_RESERVE_BYTES = 38
    assert lib.sqlite3_file_control(db, b"main", SQLITE_FCNTL_RESERVE_BYTES, ctypes.byref(n)) == 0
    assert lib.sqlite3_exec(db, b"VACUUM", None, None, None) == 0
    lib.sqlite3_close(db)


def with_log(path):
    """The file and its write-ahead log after two transactions that stay in
    the log (a connection holds it open, nothing is checkpointed)."""
    db = sqlite3.connect(path, isolation_level=None)
    assert db.execute("PRAGMA journal_mode = WAL").fetchone()[0] == "wal"
    db.execute("PRAGMA wal_autocheckpoint = 0")
    db.execute("BEGIN")
    db.execute("UPDATE features SET comment = 'Changed' WHERE id % 3 = 0")
    db.execute("INSERT INTO images VALUES ('/p/b.jpg', 'Hill 4', 'Craters')")
    db.execute("COMMIT")
    db.execute("DELETE FROM features WHERE id = 18")
    with open(path, "rb") as f:
        whole = f.read()
    with open(path + "-wal", "rb") as f:
        log = f.read()
    db.close()
    return struct.pack(">I", len(whole)) + whole + log


def main(out):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "seed.db")
        pages = build(path)
        with open(path, "rb") as f:
            whole = f.read()
    root = next(p for p, t, where in pages if where == "/")
    assert next(t for p, t, where in pages if where == "/") == "internal", "the table needs a tree"
    leaf = [p for p, t, _ in pages if t == "leaf"][2]
    overflow = next(p for p, t, _ in pages if t == "overflow")

    def damaged(page, fill, data=whole):
        at = (page - 1) * PAGE
        return data[:at] + bytes([fill]) * PAGE + data[at + PAGE:]

    def changed(at, value):
        return whole[:at] + value + whole[at + len(value):]

    def built(then):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "seed.db")
            build(path)
            result = then(path)
            with open(path, "rb") as f:
                return result if result is not None else f.read()

    right = (root - 1) * PAGE + 8  # an interior page's right child

    os.makedirs(out, exist_ok=True)
    seeds = {
        "intact": whole,
        "root_damaged": damaged(root, 0xA5),
        "leaf_damaged": damaged(leaf, 0xA5),
        "overflow_damaged": damaged(overflow, 0xA5),
        "first_page_damaged": damaged(1, 0x00),
        "root_child_one_bit_off": changed(right, struct.pack(">I", struct.unpack(">I", whole[right:right + 4])[0] ^ 1)),
        "header_page_size_wrong": changed(16, struct.pack(">H", 1024)),
        "rows_deleted_first_page_damaged": damaged(1, 0x00, built(deleted)),
        "reserved_first_page_damaged": damaged(1, 0x00, built(lambda path: reserved(path, 16))),
        "write_ahead_log": built(with_log),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
