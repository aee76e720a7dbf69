-- Columns the collection instructions window reads: whether a collection species is collected
-- electronically (the bank receives its instructions by remittance), which chooses the instruction
-- kind of a return, and whether titles of a title species go to the bank by remittance, which the
-- closed-folders search tests.
ALTER TABLE KOLVA_FIN.ESPECIE_COBRANCA ADD (COBRANCA_ELETRONICA NUMBER(1) DEFAULT 0);
ALTER TABLE KOLVA_FIN.ESPECIE_TITULO ADD (REMESSA_BANCARIA NUMBER(1) DEFAULT 0);
