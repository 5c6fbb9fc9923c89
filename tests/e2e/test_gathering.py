"""Gathering: a DARVELO document named among the paths of --each stands for its
tables, a single run's for its table and a set's for all of its, so that documents
made over shards gather into the document of --each over all the tables."""

import json
import unittest

from harness import REAL_TABLES, E2ETestCase


class Gathering(E2ETestCase):
    def setUp(self):
        super().setUp()
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no shared real tables at {REAL_TABLES}")
        tables = sorted(p for p in REAL_TABLES.glob("*.csv"))
        if len(tables) < 6:
            self.skipTest("too few shared real tables")
        # Three shards of links to the real tables, used where they lie.
        third = len(tables) // 3
        self.shards = {"shard1": tables[:third], "shard2": tables[third:2 * third],
                       "shard3": tables[2 * third:]}
        for shard, members in self.shards.items():
            (self.scratch.folder / shard).mkdir()
            for table in members:
                (self.scratch.folder / shard / table.name).symlink_to(table)
        (self.scratch.folder / "docs").mkdir()

    def document(self, *args) -> dict:
        result = self.run_darvelo("--json", *args)
        self.assertIn(result.status, (0, 1), result.stderr)
        return json.loads(result.stdout)

    def write_document(self, name: str, *args):
        result = self.run_darvelo("--json", *args)
        (self.scratch.folder / "docs" / name).write_bytes(result.stdout)

    def test_sets_and_single_runs_gather_into_the_whole_set(self):
        for words in ((), ("--auto",)):
            with self.subTest(words=words):
                whole = self.document("--each", *words, "shard1", "shard2", "shard3")
                self.write_document("1.json", "--each", *words, "shard1")
                self.write_document("2.json", "--each", *words, "shard2")
                singles = []
                for k, table in enumerate(self.shards["shard3"]):
                    singles.append(f"docs/3-{k:02}.json")
                    self.write_document(f"3-{k:02}.json", *words, f"shard3/{table.name}")
                gathered = self.document("--each", *words, "docs/1.json", "docs/2.json",
                                         *singles)
                self.assertEqual(gathered, whole)
                gathered_walk = self.document("--each", *words, "docs")
                self.assertEqual(gathered_walk, whole)


class BrokenShardTest(E2ETestCase):
    """A shard's document that is not whole (its run killed, its disk full: empty or
    cut short) fails the gathering by name, where passing it over would drop its tables
    unseen; other JSON files met in the walk are still passed over."""

    def test_an_empty_or_cut_shard_fails_by_name(self):
        self.scratch.write("ex/a.csv", b"id;Ort\r\n1;x\r\n")
        self.scratch.write("ex/b.csv", b"id;Ort\r\n2;y\r\n")
        whole = self.run_darvelo("--each", "--json", "ex/a.csv").stdout
        cut = self.run_darvelo("--each", "--json", "ex/b.csv").stdout
        self.scratch.write("shards/1.json", whole)
        self.scratch.write("shards/2.json", cut[:len(cut) // 2])
        self.scratch.write("shards/3.json", b"")
        self.scratch.write("shards/schema.json", b'{"fields": [{"name": "id"}]}')
        self.scratch.write("shards/notes.json", b"{not json")
        result = self.run_darvelo("--each", "shards")
        broken = (b"error 62: %s holds no whole DARVELO document: it is empty, was cut "
                  b"short, or tells of a run that was interrupted\r\n")
        self.assertEqual(result.stdout, (
            b"reference: the header of 1 of 3 tables (ex/a.csv)\r\n"
            b"1 table: ex/a.csv, the reference header\r\n" +
            b"shards/2.json: " + broken % b"shards/2.json" +
            b"shards/3.json: " + broken % b"shards/3.json" +
            b"3 tables, 1 header, 0 changes, 2 failed\r\n"))
        self.assertEqual(result.status, 1)
        # Named, the same.
        named = self.run_darvelo("--each", "shards/1.json", "shards/2.json", "shards/3.json")
        self.assertEqual((named.stdout, named.status), (result.stdout, 1))


class SavedAmongItsTablesTest(E2ETestCase):
    """A set's document saved into the folder it was made of is met beside the tables it
    stands for: each table is told once, its fresh reading winning, and a table only
    documents hold is told by the first document met."""

    def set_document(self, *paths) -> dict:
        return json.loads(self.run_darvelo("--each", "--json", *paths).stdout)

    def test_each_table_is_told_once(self):
        tables = {"ex/a.csv": b"id;Ort\r\n1;x\r\n", "ex/b.csv": b"id;Stadt\r\n1;x\r\n",
                  "ex/c.csv": b"id;Ort\r\n1;y\r\n2;z\r\n"}
        for name, data in tables.items():
            self.scratch.write(name, data)
        before = self.run_darvelo("--each", "ex")
        saved = self.run_darvelo("--each", "--json", "ex").stdout
        self.scratch.write("ex/set.json", saved)
        after = self.run_darvelo("--each", "ex")
        self.assertEqual((after.stdout, after.status), (before.stdout, before.status))
        self.assertEqual(self.set_document("ex"), json.loads(saved))

        # A table changed since it was saved: its fresh reading wins.
        self.scratch.write("ex/c.csv", b"id;Stadt\r\n1;y\r\n")
        changed = self.set_document("ex")
        self.assertEqual(changed, self.set_document("ex/a.csv", "ex/b.csv", "ex/c.csv"))
        self.assertEqual(changed["totals"]["tables"], 3)

        # A table gone since, in two documents: the first met tells it.
        newer = self.run_darvelo("--each", "--json", "ex/c.csv").stdout
        self.scratch.write("ex/0-newer.json", newer)  # met before ex/set.json
        (self.scratch.folder / "ex" / "c.csv").unlink()
        gone = self.set_document("ex")
        self.assertEqual([t["source"] for t in gone["tables"]], list(tables))
        self.assertEqual(gone, changed)


if __name__ == "__main__":
    unittest.main()
