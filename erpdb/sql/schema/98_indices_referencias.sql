-- Indexes on reference columns that the reads join or search by, added to a database built before
-- them as well: the invoices of an entry invoice, the reversals of a title payable and the cheque
-- receipts of a title receivable.
CREATE INDEX KOLVA_MAT.IX_NOTA_ENTRADA_INVOICE_NOTA ON KOLVA_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA);
CREATE INDEX KOLVA_FIN.IX_ESTORNO_PAG_TITULO_TITULO ON KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO (SEQUENCIAL_TITULO_PAGAR);
CREATE INDEX KOLVA_FIN.IX_RECEB_TITULO_CHEQUE_TITULO ON KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (SEQUENCIAL_TITULO_RECEBER);
