// DuckDB reading the headers of a folder of tables, as the benchmark's anchor for
// --each: node duckdb_headers.cjs FOLDER, with DDB_NODE naming @duckdb/node-api.
// union_by_name sniffs every file and merges the headers by name; the answer is the
// merged columns, one a line.
const { DuckDBInstance } = require(process.env.DDB_NODE);
(async () => {
  const inst = await DuckDBInstance.create(':memory:');
  const con = await inst.connect();
  const r = await con.runAndReadAll("DESCRIBE SELECT * FROM read_csv('" + process.argv[2] +
                                    "/*.csv', union_by_name = true)");
  process.stdout.write(r.getRows().map((row) => String(row[0])).join('\n') + '\n');
})().catch((e) => { console.error(String(e)); process.exit(1); });
