// Prints one table of an Access file as the npm package mdb-reader reads it, one line per row
// (the column names first), one token per value: N for null, S and the UTF-8 bytes in hex for
// a text, V and the number for anything else (currency as mdb-reader's exact decimal text).
//
//   node read_table.mjs NODE_MODULES FILE.mdb TABLE
//   node read_table.mjs NODE_MODULES FILE.mdb          (the table names, one per line)
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modules, file, tableName] = process.argv.slice(2);
const entry = path.join(modules, "mdb-reader", "lib", "node", "index.js");
const { default: MDBReader } = await import(pathToFileURL(entry).href);
const reader = new MDBReader(fs.readFileSync(file));
const hex = (text) => "S" + Buffer.from(text, "utf8").toString("hex");

if (tableName === undefined) {
  for (const name of reader.getTableNames()) console.log(name);
} else {
  const table = reader.getTable(tableName);
  const columns = table.getColumns();
  console.log(columns.map((column) => hex(column.name)).join(" "));
  for (const row of table.getData()) {
    const tokens = columns.map((column) => {
      const value = row[column.name];
      if (value === null) return "N";
      if (column.type === "text" || column.type === "memo") return hex(value);
      return "V" + String(value);
    });
    console.log(tokens.join(" "));
  }
}
