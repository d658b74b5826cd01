#!/usr/bin/python3
"""Writes the seeds of the page reader's fuzz target (fuzz/seeds/page_scan):
a small features database of 512-byte pages written by SQLite (Python's
sqlite3 module over the system's SQLite), whole and with one page destroyed
in each of the places that matter. Which page is which comes from SQLite's
dbstat table.

    /usr/bin/python3 tools/testdata/page_scan_seeds.py fuzz/seeds/page_scan
"""
import os
import sqlite3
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

    def damaged(page, fill):
        at = (page - 1) * PAGE
        return whole[:at] + bytes([fill]) * PAGE + whole[at + PAGE:]

    os.makedirs(out, exist_ok=True)
    seeds = {
        "intact": whole,
        "root_damaged": damaged(root, 0xA5),
        "leaf_damaged": damaged(leaf, 0xA5),
        "overflow_damaged": damaged(overflow, 0xA5),
        "first_page_damaged": damaged(1, 0x00),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
