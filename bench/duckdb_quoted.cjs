// DuckDB's per-column count of non-empty values of a quoted table, as the benchmark's
// anchor for --quotes: node duckdb_quoted.cjs TABLE COLUMNS, with DDB_NODE naming
// @duckdb/node-api.
const { DuckDBInstance } = require(process.env.DDB_NODE);
(async () => {
  const inst = await DuckDBInstance.create(':memory:');
  const con = await inst.connect();
  const [table, columns] = [process.argv[2], Number(process.argv[3])];
  const names = Array.from({ length: columns }, (_, k) => "'c" + (k + 1) + "': 'VARCHAR'");
  const counts = names.map((_, k) => "count(*) FILTER (WHERE trim(c" + (k + 1) + ") <> '')");
  const source = "read_csv('" + table + "', delim = ';', header = true, auto_detect = false, " +
      "quote = '\"', escape = '\"', columns = {" + names.join(', ') + "}, new_line = '\\r\\n')";
  const r = await con.runAndReadAll('SELECT ' + counts.join(', ') + ' FROM ' + source);
  process.stdout.write(r.getRows()[0].map(String).join('\n') + '\n');
})().catch((e) => { console.error(String(e)); process.exit(1); });
