-- The structured classification code of a ledger account, shown by the account lookups beside the
-- account number and its description.
ALTER TABLE KOLVA_FIS.CONTA_CONTABIL ADD (CLASSIFICACAO VARCHAR2(30));
