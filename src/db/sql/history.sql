-- Who changed what, and when: one row per insert, change or delete of a
-- register row. Written by triggers in the transaction of the write itself.
-- KIND: 1 made, 2 changed, 3 deleted. VALUES_JSON: the whole row for 1 and 3,
-- {"COLUMN": [old, new]} of the changed columns for 2. TX tells the entries of
-- one transaction from the others (an act deleted with its violations).
CREATE TABLE HISTORY (
  ID_HISTORY INTEGER PRIMARY KEY,
  STAMP TEXT,
  LOGIN TEXT,
  COMPUTER TEXT,
  TABLE_NAME TEXT,
  ROW_KEY INTEGER,
  KIND INTEGER,
  VALUES_JSON TEXT,
  TX INTEGER
);
CREATE INDEX IX_HISTORY_ROW ON HISTORY (TABLE_NAME, ROW_KEY);
CREATE INDEX IX_HISTORY_STAMP ON HISTORY (STAMP);
